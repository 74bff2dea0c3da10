// Injected into the page before its own scripts: records what it plays
// (each sound's onset and end, on the page's clock in ms), the frames it
// paints and the timers that fire, for the tests and the benchmark to read.
(function () {
  "use strict";
  var probe = window.__probe = { sounds: [], frames: 0, lastFrame: 0, timers: 0, animationFrames: 0, contexts: 0,
                                 keys: [] };
  var SILENT = 1e-3;       // below -60 dBFS
  var GAP_MS = 15;         // a silence this long ends a sound

  function hear(context, buffer, playbackTime) {
    var rate = buffer.sampleRate, n = buffer.length, channels = buffer.numberOfChannels;
    var stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : {};
    var perfAt = function (t) {
      if (stamp.performanceTime !== undefined && stamp.contextTime !== undefined)
        return stamp.performanceTime + (t - stamp.contextTime) * 1000;
      return performance.now() + (t - context.currentTime) * 1000;
    };
    var data = [];
    for (var c = 0; c < channels; c++) data.push(buffer.getChannelData(c));
    for (var i = 0; i < n; i++) {
      var loud = false, v = 0;
      for (c = 0; c < channels; c++) { v = data[c][i]; if (v > SILENT || v < -SILENT) { loud = true; break; } }
      if (!loud) continue;
      var t = perfAt(playbackTime + i / rate);
      var last = probe.sounds[probe.sounds.length - 1];
      if (!last || t - last.end > GAP_MS) {
        last = { start: t, end: t, crossings: 0, prev: data[0][i] };
        probe.sounds.push(last);
      }
      if ((last.prev < 0) !== (data[0][i] < 0)) last.crossings++;
      last.prev = data[0][i];
      last.end = t;
    }
  }

  var Context = window.AudioContext;
  if (Context) {
    var create = Context.prototype.createScriptProcessor;
    Context.prototype.createScriptProcessor = function () {
      var context = this, node = create.apply(this, arguments), handler = null;
      probe.contexts++;
      // The page's handler fills the buffer, then it is heard.
      Object.defineProperty(node, "onaudioprocess", {
        get: function () { return handler; },
        set: function (f) {
          if (handler) node.removeEventListener("audioprocess", handler.wrapped);
          handler = f;
          if (!f) return;
          f.wrapped = function (e) {
            f.call(node, e);
            if (context.state === "running") hear(context, e.outputBuffer, e.playbackTime);
          };
          node.addEventListener("audioprocess", f.wrapped);
        }
      });
      return node;
    };
  }

  var put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function () {
    probe.frames++;
    probe.lastFrame = performance.now();
    if (!probe.firstFrame) probe.firstFrame = probe.lastFrame;
    return put.apply(this, arguments);
  };
  var later = window.setTimeout;
  // Each key, and whether the page kept the browser from acting on it
  // (Space would scroll), once every listener has had it.
  window.addEventListener("keydown", function (e) {
    later.call(window, function () { probe.keys.push([e.key, e.defaultPrevented]); }, 0);
  }, true);
  window.setTimeout = function (f) {
    var args = Array.prototype.slice.call(arguments);
    if (typeof f === "function") args[0] = function () { probe.timers++; return f.apply(this, arguments); };
    return later.apply(window, args);
  };
  var every = window.setInterval;
  window.setInterval = function (f) {
    var args = Array.prototype.slice.call(arguments);
    if (typeof f === "function") args[0] = function () { probe.timers++; return f.apply(this, arguments); };
    return every.apply(window, args);
  };
  var frame = window.requestAnimationFrame;
  window.requestAnimationFrame = function (f) {
    return frame.call(window, function (t) { probe.animationFrames++; return f(t); });
  };
})();
