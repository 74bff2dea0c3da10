// Injected by the page's tests: the program's stack at each of its waits
// (an import whose JS sleeps through Asyncify), as wasm function indices,
// for the tests to check that Asyncify instruments every one of them.
(function () {
  "use strict";
  var seen = window.__waits = {};
  Error.stackTraceLimit = 200;
  var instantiate = WebAssembly.instantiate;
  WebAssembly.instantiate = function (code, imports) {
    Object.keys(imports || {}).forEach(function (module) {
      var table = imports[module];
      Object.keys(table).forEach(function (field) {
        var f = table[field];
        if (typeof f !== "function" || !/Asyncify\.handle(Sleep|Async)\b/.test(Function.prototype.toString.call(f)))
          return;
        table[field] = function () {
          var frames = (new Error().stack.match(/wasm-function\[\d+\]/g) || []).map(function (s) {
            return +s.slice(14, -1);
          });
          seen[frames.join(",")] = frames;
          return f.apply(this, arguments);
        };
      });
    });
    return instantiate.apply(this, arguments);
  };
})();
