"""Links one of the page's programs so that Asyncify instruments only the
functions that can be on the stack while it waits, and checks it did.

Used as their linker launcher (web.cmake):
    waits.py RECORDED FOLDER -- EM++ ARGS... -o PAGE/NAME.js ...
A wait is an import in Asyncify's imports (Emscripten's own and the link's
-sASYNCIFY_IMPORTS); one whose JS sleeps through Asyncify without being
named there stops the build, as Asyncify would not unwind through it. The
functions to instrument are those that reach a wait by direct calls, read
from the linked program's code, and those of RECORDED (the functions the
page's tests saw on a waiting stack: the way through virtual calls,
std::function and the exception wrappers, which the code cannot tell).
The program is linked with the list made last time (FOLDER/PAGE.only.json),
and again if it calls for another; every function on the list must then
read Asyncify's state (be instrumented), or the build stops. The name
section is taken out of the wasm, and FOLDER/PAGE.SHA256.json keeps the
names and which functions are instrumented, for the tests, which see the
program's stacks by function index. BRIMVALE_ASYNCIFY_ALL=1 links with
every function instrumented, to record the stacks afresh."""

import ast
import fnmatch
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys


def leb(data, at, signed=False):
    result = shift = 0
    while True:
        byte = data[at]
        at += 1
        result |= (byte & 0x7F) << shift
        shift += 7
        if not byte & 0x80:
            if signed and byte & 0x40:
                result -= 1 << shift
            return result, at


def sections(data):
    """(id, where its header begins, where its body begins, its end) of each section."""
    if data[:8] != b"\0asm\1\0\0\0":
        raise ValueError("not a wasm module")
    at = 8
    while at < len(data):
        size, body = leb(data, at + 1)
        yield data[at], at, body, body + size
        at = body + size


class Reader:
    def __init__(self, data, at):
        self.data, self.at = data, at

    def u(self):
        value, self.at = leb(self.data, self.at)
        return value

    def s(self):
        value, self.at = leb(self.data, self.at, signed=True)
        return value

    def byte(self):
        self.at += 1
        return self.data[self.at - 1]

    def name(self):
        size = self.u()
        self.at += size
        return self.data[self.at - size:self.at].decode("utf-8", "replace")


# Opcodes by their immediates (the MVP, sign extension, bulk memory and the
# saturating conversions: what Emscripten emits without SIMD or threads).
ONE_INDEX = {0x0C, 0x0D, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0xD2, 0x07, 0x08, 0x09, 0x18}
MEMARG = set(range(0x28, 0x3F))
NO_IMMEDIATE = {0x00, 0x01, 0x05, 0x0B, 0x0F, 0x19, 0x1A, 0x1B, 0xD1} | set(range(0x45, 0xC5))


class Module:
    def __init__(self, data):
        self.types = []       # (params, results)
        self.imports = []     # (module, field, type) of the imported functions
        self.functions = []   # type of each defined function
        self.bodies = []      # (start, end) of each defined function's code
        self.names = {}       # function index -> name
        self.data = data
        for kind, _, start, end in sections(data):
            r = Reader(data, start)
            if kind == 1:
                for _ in range(r.u()):
                    r.byte()
                    params = bytes(r.byte() for _ in range(r.u()))
                    results = bytes(r.byte() for _ in range(r.u()))
                    self.types.append((params, results))
            elif kind == 2:
                for _ in range(r.u()):
                    module, field, what = r.name(), r.name(), r.byte()
                    if what == 0:
                        self.imports.append((module, field, r.u()))
                    elif what == 1:
                        r.byte()
                        self.limits(r)
                    elif what == 2:
                        self.limits(r)
                    else:
                        r.byte()
                        r.byte()
            elif kind == 3:
                self.functions = [r.u() for _ in range(r.u())]
            elif kind == 9:
                for _ in range(r.u()):
                    flags = r.u()
                    if flags not in (0, 2):
                        raise ValueError(f"an element segment of kind {flags}")
                    if flags == 2:
                        r.u()
                    self.skip_constant(r)
                    if flags == 2:
                        r.byte()
                    for _ in range(r.u()):
                        r.u()
            elif kind == 10:
                for _ in range(r.u()):
                    size = r.u()
                    self.bodies.append((r.at, r.at + size))
                    r.at += size
            elif kind == 0 and r.name() == "name":
                while r.at < end:
                    sub, size = r.byte(), r.u()
                    after = r.at + size
                    if sub == 1:
                        for _ in range(r.u()):
                            index = r.u()
                            self.names[index] = r.name()
                    r.at = after

    @staticmethod
    def limits(r):
        if r.byte() & 1:
            r.u()
        r.u()

    @staticmethod
    def skip_constant(r):
        while r.byte() != 0x0B:
            r.s()

    def signature(self, function):
        imported = len(self.imports)
        return self.types[self.imports[function][2] if function < imported else self.functions[function - imported]]

    def code(self, index):
        """The direct callees, the globals read or set, and those set in order, of a defined function."""
        start, end = self.bodies[index]
        r = Reader(self.data, start)
        for _ in range(r.u()):
            r.u()
            r.byte()
        calls, globals_, sets = set(), set(), []
        while r.at < end:
            op = r.byte()
            if op in NO_IMMEDIATE:
                continue
            if op in (0x02, 0x03, 0x04, 0x06):
                if self.data[r.at] in (0x40, 0x7F, 0x7E, 0x7D, 0x7C, 0x7B, 0x70, 0x6F):
                    r.byte()
                else:
                    r.s()
            elif op in (0x10, 0x12):
                calls.add(r.u())
            elif op in (0x11, 0x13):
                r.u()
                r.u()
            elif op in (0x23, 0x24):
                index_ = r.u()
                globals_.add(index_)
                if op == 0x24:
                    sets.append(index_)
            elif op in ONE_INDEX:
                r.u()
            elif op == 0x0E:
                for _ in range(r.u() + 1):
                    r.u()
            elif op in MEMARG:
                r.u()
                r.u()
            elif op in (0x3F, 0x40, 0xD0):
                r.byte()
            elif op == 0x1C:
                for _ in range(r.u()):
                    r.byte()
            elif op in (0x41, 0x42):
                r.s()
            elif op == 0x43:
                r.at += 4
            elif op == 0x44:
                r.at += 8
            elif op == 0xFC:
                sub = r.u()
                immediates = {8: 2, 9: 1, 10: 2, 11: 1, 12: 2, 13: 1, 14: 2, 15: 1, 16: 1, 17: 1}
                for _ in range(immediates.get(sub, 0)):
                    r.u()
            else:
                raise ValueError(f"opcode {op:#x} at {r.at - 1} of function {index}")
        return calls, globals_, sets


def js_functions_that_sleep(js):
    """The names of the script's functions whose bodies sleep through Asyncify."""
    sleeping = set()
    for match in re.finditer(r"function\s+([\w$]+)\s*\([^)]*\)\s*\{", js):
        depth, at, quote = 1, match.end(), None
        while depth and at < len(js):
            c = js[at]
            if quote:
                if c == "\\":
                    at += 1
                elif c == quote:
                    quote = None
            elif c in "\"'`":
                quote = c
            elif c == "{":
                depth += 1
            elif c == "}":
                depth -= 1
            at += 1
        if re.search(r"Asyncify\.handle(Sleep|Async)\b", js[match.end():at]):
            sleeping.add(match.group(1))
    return sleeping


def emscripten_async_imports(em):
    """Emscripten's own list of the imports that may sleep (emcc.py's default)."""
    source = open(os.path.join(os.path.dirname(os.path.realpath(em)), "emcc.py")).read()
    found = re.search(r"^DEFAULT_ASYNCIFY_IMPORTS = (\[.*?\])", source, re.S | re.M)
    return ast.literal_eval(found.group(1)) if found else []


def js_import_names(js):
    """Import field -> the JS function it is (the script's table of imports)."""
    found = re.search(r"var asmLibraryArg\s*=\s*\{(.*?)\}", js, re.S)
    return dict(re.findall(r"[\"']?([\w$]+)[\"']?\s*:\s*([\w$]+)", found.group(1))) if found else {}


def analyse(m, js, async_patterns):
    """(the functions that reach a wait by direct calls alone; those Asyncify instrumented;
    the imports that sleep without being declared), by function index."""
    imported = len(m.imports)
    functions = range(imported, imported + len(m.bodies))
    unnamed = [f for f in functions if f not in m.names]
    if unnamed:
        raise ValueError(f"{len(unnamed)} functions have no name: link with --profiling-funcs")
    to_js = js_import_names(js)
    sleeping_js = js_functions_that_sleep(js)
    waits, undeclared = set(), []
    for index, (module, field, _) in enumerate(m.imports):
        name = m.names.get(index, field)
        if any(fnmatch.fnmatchcase(f"{module}.{name}", p) or fnmatch.fnmatchcase(name, p) for p in async_patterns):
            if not name.startswith("invoke_"):
                waits.add(index)
        elif to_js.get(field) in sleeping_js:
            undeclared.append(name)
    runtime = {f for f in functions if m.names[f].startswith("asyncify_")}
    state = state_global(m, runtime)
    callers, instrumented = {}, set()
    for f in functions:
        calls, globals_, _ = m.code(f - imported)
        for callee in calls:
            callers.setdefault(callee, set()).add(f)
        if state in globals_:
            instrumented.add(f)
    direct, todo = set(), list(waits)
    while todo:
        for caller in callers.get(todo.pop(), set()) - direct:
            direct.add(caller)
            todo.append(caller)
    return direct - runtime, instrumented - runtime, undeclared


def state_global(m, runtime):
    """Asyncify's state: the global its asyncify_start_unwind sets first."""
    for f in runtime:
        if m.names[f] == "asyncify_start_unwind":
            sets = m.code(f - len(m.imports))[2]
            if sets:
                return sets[0]
    raise ValueError("no Asyncify in the program")


def without_names(data):
    """The module less its name section."""
    out = bytearray(data[:8])
    for kind, header, start, end in sections(data):
        if not (kind == 0 and Reader(data, start).name() == "name"):
            out += data[header:end]
    return bytes(out)


def list_entry(name):
    """A name as Emscripten reads it from the list: it turns "." into " ", "#" into "&"
    and "?" into ","; a name holding one of them is matched by a wildcard."""
    return re.sub(r"[.#?*\[\]]", "*", name)


def write_list(path, names):
    with open(path, "w") as f:
        json.dump(names, f, indent=0)
        f.write("\n")


def main():
    args = sys.argv[1:]
    if len(args) < 4 or args[2] != "--":
        sys.exit("usage: waits.py RECORDED FOLDER -- LINK-COMMAND...")
    recorded_path, folder, command = args[0], args[1], args[3:]
    output = command[command.index("-o") + 1]
    wasm_path = os.path.splitext(output)[0] + ".wasm"
    page = os.path.basename(os.path.dirname(os.path.abspath(output)))
    patterns = emscripten_async_imports(shutil.which(command[0]) or command[0])
    for a in command:
        if a.startswith("-sASYNCIFY_IMPORTS="):
            patterns += ast.literal_eval(a.split("=", 1)[1])
    patterns = [p if "." in p else "env." + p for p in patterns] + patterns
    with open(recorded_path) as f:
        recorded = set(json.load(f))
    os.makedirs(folder, exist_ok=True)
    listing = os.path.join(folder, page + ".only.json")
    if not os.path.exists(listing):
        write_list(listing, sorted({list_entry(n) for n in recorded}))
    every = os.environ.get("BRIMVALE_ASYNCIFY_ALL") == "1"  # every function, to record the stacks afresh
    # Asyncify takes one list: the REMOVE list the test programs link with is not for the page.
    command = [a for a in command if not a.startswith(("-sASYNCIFY_REMOVE=", "-sASYNCIFY_ADD="))]
    link = command + ["--profiling-funcs"] + ([] if every else [f"-sASYNCIFY_ONLY=@{listing}"])

    def fail(message):
        for built in (output, wasm_path):  # so that the next build links again
            if os.path.exists(built):
                os.remove(built)
        sys.exit(f"waits: {output}: {message}")

    for attempt in (1, 2):
        done = subprocess.run(link, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if done.returncode != 0:
            sys.stdout.write(done.stdout)
            sys.exit(done.returncode)
        with open(wasm_path, "rb") as f:
            wasm = f.read()
        with open(output) as f:
            js = f.read()
        m = Module(wasm)
        direct, instrumented, undeclared = analyse(m, js, patterns)
        if undeclared:
            fail("not in ASYNCIFY_IMPORTS, though they sleep through Asyncify: " + ", ".join(sorted(undeclared)))
        # The recorded functions this program has, and those that call a wait.
        needed = (recorded & set(m.names.values())) | {m.names[f] for f in direct}
        wanted = sorted({list_entry(n) for n in needed})
        with open(listing) as f:
            listed = json.load(f)
        if every or listed == wanted or attempt == 2:
            break
        write_list(listing, wanted)  # and link again with it
    sys.stdout.write(done.stdout)
    index = {name: f for f, name in m.names.items() if f >= len(m.imports)}
    missing = sorted(n for n in needed if n in index and index[n] not in instrumented)
    if missing:
        fail("not instrumented, though on the way to a wait: " + "; ".join(missing))
    shipped = without_names(wasm)
    with open(wasm_path, "wb") as f:
        f.write(shipped)
    # For the page's tests, which see the program's stacks by function index.
    for old in os.listdir(folder):
        if old.startswith(page + ".") and old.endswith(".json") and old != os.path.basename(listing):
            os.remove(os.path.join(folder, old))
    with open(os.path.join(folder, f"{page}.{hashlib.sha256(shipped).hexdigest()}.json"), "w") as f:
        json.dump({"names": {str(k): v for k, v in m.names.items()}, "instrumented": sorted(instrumented)}, f)


if __name__ == "__main__":
    main()
