// Injected into the page before its own scripts: records what it plays
// (each sound's onset and end, on the page's clock in ms), the frames it
// paints and the timers that fire, for the tests and the benchmark to read.
(function () {
  "use strict";
  var probe = window.__probe = { frames: 0, lastFrame: 0, lastFrameWidth: 0, timers: 0, animationFrames: 0, keys: [],
                                 presses: 0 };
  var SILENT = 1e-3;       // below -60 dBFS
  var GAP_MS = 15;         // a silence this long ends a sound

  // The loud parts of a buffer, in seconds from its start.
  function parts(buffer) {
    var rate = buffer.sampleRate, n = buffer.length, channels = buffer.numberOfChannels, data = [], out = [], last = null;
    for (var c = 0; c < channels; c++) data.push(buffer.getChannelData(c));
    for (var i = 0; i < n; i++) {
      var loud = false, v = 0;
      for (c = 0; c < channels; c++) { v = data[c][i]; if (v > SILENT || v < -SILENT) { loud = true; break; } }
      if (!loud) continue;
      var t = i / rate;
      if (!last || (t - last.end) * 1000 > GAP_MS) {
        last = { start: t, end: t, crossings: 0, prev: data[0][i] };
        out.push(last);
      }
      if ((last.prev < 0) !== (data[0][i] < 0)) last.crossings++;
      last.prev = data[0][i];
      last.end = t;
    }
    return out;
  }

  // Each buffer the page starts, placed on the page's clock once its
  // context plays (a context's clock stands still until then); one stopped
  // before it began was never heard. A context's clock is laid against the
  // page's by the freshest reading of its time yet (the least lag of the
  // page's clock behind it): its time moves on in steps, and an engine's
  // output timestamp may not keep time (WebKit's runs at twice the rate).
  var started = [];
  function offset(context) {
    if (context.state === "running" && context.currentTime > 0) {
      var lag = performance.now() - context.currentTime * 1000;
      if (context.__lag === undefined || lag < context.__lag) context.__lag = lag;
    }
    return context.__lag;
  }
  function heard() {
    var out = [];
    started.forEach(function (s) {
      var lag = offset(s.context);
      if (s.dropped || lag === undefined) return;
      s.parts.forEach(function (p) {
        var end = Math.min(p.end, s.until - s.when);
        if (p.start < end) {
          out.push({ start: Math.round(lag + (s.when + p.start) * 1000), end: Math.round(lag + (s.when + end) * 1000),
                     crossings: p.crossings });
        }
      });
    });
    return out.sort(function (x, y) { return x.start - y.start; });
  }
  Object.defineProperty(probe, "sounds", { get: heard });

  var Source = window.AudioBufferSourceNode;
  if (Source) {
    var start = Source.prototype.start, stop = Source.prototype.stop;
    Source.prototype.start = function (when) {
      var context = this.context;
      this.__heard = { context: context, when: Math.max(when || 0, context.currentTime), until: Infinity,
                       parts: parts(this.buffer) };
      started.push(this.__heard);
      offset(context);
      return start.apply(this, arguments);
    };
    Source.prototype.stop = function (when) {
      var s = this.__heard;
      offset(this.context);
      if (s) {
        var at = Math.max(when || 0, this.context.currentTime);
        if (this.context.state !== "running" || at <= s.when) s.dropped = true;
        else s.until = Math.min(s.until, at);
      }
      return stop.apply(this, arguments);
    };
  }

  var put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function () {
    probe.frames++;
    probe.lastFrame = performance.now();
    probe.lastFrameWidth = this.canvas.width;
    if (!probe.firstFrame) probe.firstFrame = probe.lastFrame;
    return put.apply(this, arguments);
  };
  var later = window.setTimeout;
  // Each key, and whether the page kept the browser from acting on it
  // (Space would scroll), once every listener has had it.
  window.addEventListener("keydown", function (e) {
    later.call(window, function () { probe.keys.push([e.key, e.defaultPrevented]); }, 0);
  }, true);
  // Each press ended (a key let go, a click), once every listener has had it.
  ["keyup", "click"].forEach(function (type) {
    window.addEventListener(type, function () { later.call(window, function () { probe.presses++; }, 0); }, true);
  });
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
