"use strict";
// The page's own script, run from its head: it fetches and compiles the
// program and fetches the game's files while the rest of the page loads,
// shows how far the loading has come, says in the page what went wrong where
// the game cannot start, keeps a START pressed before the game runs, and
// starts it. Its files are listed in page-files.js, which the build writes.
(function () {
  var page = window.brimvalePage;
  var title = document.querySelector("title").textContent;  // the game's title, its two spaces kept
  var failed = false;

  function whenBody(then) {
    if (document.body) then();
    else document.addEventListener("DOMContentLoaded", then);
  }

  // A box titled with the game's title (or a handler's caption).
  function box(caption, message, button, pressed) {
    var shown = document.createElement("div");
    shown.className = "error";
    shown.setAttribute("role", "alertdialog");
    var head = document.createElement("h1");
    head.textContent = caption;
    var text = document.createElement("p");
    text.textContent = message;
    shown.append(head, text);
    if (button) {
      var ok = document.createElement("button");
      ok.textContent = button;
      ok.addEventListener("click", function () { pressed(shown); });
      shown.append(ok);
      // Keys go to the box while it is shown, not to the game.
      shown.addEventListener("keydown", function (e) {
        e.stopPropagation();
        if (e.key === "Enter" || e.key === "Escape" || e.key === " ") {
          e.preventDefault();
          pressed(shown);
        }
      });
    }
    document.body.append(shown);
    if (button) shown.querySelector("button").focus();
  }

  // The game cannot start: the page says why, once, instead of staying dark.
  function fail(message, reload) {
    if (failed) return;
    failed = true;
    whenBody(function () {
      var bar = document.getElementById("loading");
      if (bar) bar.remove();
      box(title, message, reload ? "Reload" : null, function () { location.reload(); });
    });
  }

  function unreachable(name, why) {
    return name + " could not be loaded (" + why + ").\n\nThe page needs the files of its folder beside it on " +
      "the server, as the zip holds them: put " + name + " beside index.html, then reload the page.";
  }

  if (location.protocol === "file:") {
    // A browser loads no program or files for a page opened from a file.
    fail("This page cannot be opened from a file: a browser lets it load the game only from a web server.\n\n" +
         "Serve this folder over HTTP (for example with \"python3 -m http.server\" in it) and open the address " +
         "the server gives.", false);
    return;
  }

  if (!page) {
    fail(unreachable("page-files.js", "the server did not give it"), true);
    return;
  }

  // A policy that forbids compiling WebAssembly says so in an event.
  var wasmForbidden = false;
  document.addEventListener("securitypolicyviolation", function (e) {
    if (e.blockedURI === "wasm-eval") wasmForbidden = true;
  });
  function notStarted(error) {
    // (Firefox says only "blocked by CSP" in the error.)
    if (wasmForbidden || /Content.Security.Policy|\bCSP\b/i.test(String(error))) {
      return "The server's Content-Security-Policy does not let the page run its program (WebAssembly).\n\n" +
        "Allow it in the policy's script-src with 'wasm-unsafe-eval', for example:\n" +
        "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'";
    }
    if (error && error.unreachable) return error.message;
    return page.program + " could not be started (" + error + ").\n\nReload the page; if this stays, the " +
      "page's files on the server may be damaged or from different versions.";
  }

  // How far the program and the game's files have come, in bytes, against
  // the sizes the build listed.
  var total = 0, received = 0, bar = null;
  Object.keys(page.sizes).forEach(function (name) { total += page.sizes[name]; });
  function progress(bytes) {
    received += bytes;
    bar = bar || document.querySelector("#loading");
    if (!bar || !total) return;
    var percent = Math.min(100, Math.round(received * 100 / total));
    bar.firstElementChild.style.width = percent + "%";
    bar.setAttribute("aria-valuenow", percent);
  }

  function fetched(name) {
    return fetch(name).catch(function () {
      throw { unreachable: true, message: unreachable(name, "the server did not answer") };
    }).then(function (r) {
      var status = "HTTP " + r.status + (r.statusText ? " " + r.statusText : "");
      if (!r.ok) throw { unreachable: true, message: unreachable(name, status) };
      return r;
    });
  }

  // The program, compiled as it comes, its bytes counted on the way.
  var code = fetched(page.program).then(function (r) {
    if (r.body && typeof TransformStream === "function" && WebAssembly.compileStreaming) {
      var counted = r.body.pipeThrough(new TransformStream({
        transform: function (chunk, out) { progress(chunk.byteLength); out.enqueue(chunk); }
      }));
      return WebAssembly.compileStreaming(new Response(counted, { headers: { "Content-Type": "application/wasm" } }));
    }
    return r.arrayBuffer().then(function (bytes) {
      progress(bytes.byteLength);
      return WebAssembly.compile(bytes);
    });
  });
  code.catch(function (error) { fail(notStarted(error), true); });

  // A file that is missing is null, and the game does as it does for a
  // missing file.
  var files = page.game.map(function (name) {
    return fetch(name).then(function (r) { return r.ok ? r.arrayBuffer() : null; })
      .catch(function () { return null; })
      .then(function (bytes) {
        progress(page.sizes[name] || 0);
        return { name: name, bytes: bytes };
      });
  });

  // A START pressed before the game runs (Space or Enter, or a click or tap
  // on its place) is handed to the game once it takes input.
  var ready = false, early = [];
  function keptKey(e) {
    if (ready || failed || (e.key !== " " && e.key !== "Enter")) return;
    e.preventDefault();
    var first = early[0];
    if (!first && e.type === "keydown") early.push(e);
    else if (first && first.key === e.key && e.type === "keyup" && early.length === 1) early.push(e);
  }
  // The design's numbers, as design.css gives them to the page's style.
  function design(name) {
    return parseFloat(getComputedStyle(document.documentElement).getPropertyValue("--" + name));
  }
  function keptClick(e) {
    var machine = document.getElementById("machine");
    if (ready || failed || early.length || !machine) return;
    var r = machine.getBoundingClientRect();
    var x = (e.clientX - r.left) * design("design-width") / r.width;
    var y = (e.clientY - r.top) * design("design-height") / r.height;
    var left = design("start-left"), top = design("start-top");
    if (x >= left && x < left + design("start-width") && y >= top && y < top + design("start-height")) early.push(e);
  }
  window.addEventListener("keydown", keptKey, true);
  window.addEventListener("keyup", keptKey, true);
  window.addEventListener("click", keptClick, true);
  // Kept for offline play where a browser allows a service worker: over
  // HTTPS, and on this machine. Once the game runs, so that keeping the
  // files does not hold up its start.
  function keep() {
    var host = location.hostname;
    var local = /^(localhost|127\.0\.0\.1|\[::1\])$/.test(host) || /\.localhost$/.test(host);
    if (!("serviceWorker" in navigator) || (location.protocol !== "https:" && !local)) return;
    navigator.serviceWorker.register("sw.js", { updateViaCache: "none" }).catch(function (e) {
      console.warn("the page is not kept for offline play: " + e);
    });
  }

  function handOver() {
    window.removeEventListener("keydown", keptKey, true);
    window.removeEventListener("keyup", keptKey, true);
    window.removeEventListener("click", keptClick, true);
    var canvas = document.getElementById("canvas");
    early.forEach(function (e) {
      if (e.type === "click") {
        // The game reads the pointer's own events, each placed where it says.
        ["pointerdown", "pointerup"].forEach(function (type) {
          canvas.dispatchEvent(new PointerEvent(type, {
            bubbles: true, cancelable: true, view: window, clientX: e.clientX, clientY: e.clientY,
            screenX: e.screenX, screenY: e.screenY, button: 0, buttons: type === "pointerdown" ? 1 : 0,
            pointerId: 1, pointerType: "mouse", isPrimary: true }));
        });
      } else {
        canvas.dispatchEvent(new KeyboardEvent(e.type, {
          bubbles: true, cancelable: true, key: e.key, code: e.code, keyCode: e.keyCode, which: e.which,
          shiftKey: e.shiftKey, ctrlKey: e.ctrlKey, altKey: e.altKey, metaKey: e.metaKey }));
      }
    });
    early = [];
  }

  // The game has ended: its last picture stays, dimmed, with one line.
  function ended() {
    var canvas = document.getElementById("canvas");
    var shot = document.createElement("div");
    shot.id = "ended";
    var picture = document.createElement("canvas");
    picture.width = canvas.width;
    picture.height = canvas.height;
    picture.getContext("2d").drawImage(canvas, 0, 0);
    var line = document.createElement("p");
    line.textContent = "The game has ended. Reload the page to play again.";
    shot.append(picture, line);
    document.getElementById("machine").append(shot);
    canvas.style.visibility = "hidden";
  }

  // An error from a handler; the game waits until it is dismissed, then goes on.
  function showError(caption, message, dismissed) {
    box(caption, message, "OK", function (shown) {
      shown.remove();
      dismissed();
    });
  }

  function start() {
    if (failed) return;
    if (typeof window.Brimvale !== "function") {
      fail(unreachable("brimvale.js", "it defines no game"), true);
      return;
    }
    var canvas = document.getElementById("canvas");
    canvas.addEventListener("contextmenu", function (e) { e.preventDefault(); });
    window.Brimvale({
      canvas: canvas,
      brimvaleCode: code,
      brimvaleFiles: files,
      brimvaleEnded: ended,
      brimvaleShowError: showError,
      brimvaleReady: function () {
        ready = true;
        setTimeout(function () {  // once the game's handler has returned
          handOver();
          keep();
        }, 0);
      },
      onRuntimeInitialized: function () {
        var loading = document.getElementById("loading");
        if (loading) loading.remove();
      },
      onAbort: function (what) { fail(notStarted(what), true); },
      print: function (text) { console.log(text); },
      printErr: function (text) { console.warn(text); }
    }).catch(function (error) { fail(notStarted(error), true); });
  }

  // The program's script, loaded beside the rest; the game starts once it
  // and the page are there.
  var script = document.createElement("script");
  script.src = "brimvale.js";
  var loaded = new Promise(function (resolve) {
    script.onload = resolve;
    script.onerror = function () { fail(unreachable("brimvale.js", "the server did not give it"), true); };
  });
  document.head.append(script);
  var parsed = new Promise(whenBody);
  Promise.all([loaded, parsed]).then(start);

})();
