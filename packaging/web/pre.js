// Runs inside the game's module before it starts.

// SDL makes the canvas the window's own size: the game itself makes the
// window larger by the page's pixel ratio, in the desktop's quarter steps,
// and draws it at that scale (ui/web/web_seam.cpp). (SDL reads the ratio
// by this name; the game reads the window's.)
var devicePixelRatio = 1;

// The page has begun fetching the sounds and faces that lie beside it (a
// promise of {name, bytes} each, bytes null for one that is missing); they
// are put in the game's working folder before it starts.
var brimvaleFetches = Module['brimvaleFiles'] || [];
Module['preRun'] = [].concat(Module['preRun'] || [], function () {
    var folder = '/brimvale';
    FS.mkdir(folder);
    FS.chdir(folder);
    addRunDependency('brimvale-files');
    Promise.all(brimvaleFetches).then(function (files) {
        files.forEach(function (file) {
            if (file.bytes) FS.writeFile(folder + '/' + file.name, new Uint8Array(file.bytes));
        });
        removeRunDependency('brimvale-files');
    });
});

// The page has begun compiling the program, too (a promise of its module).
if (Module['brimvaleCode']) {
    Module['instantiateWasm'] = function (imports, receive) {
        Module['brimvaleCode'].then(function (code) {
            return WebAssembly.instantiate(code, imports).then(function (instance) { receive(instance, code); });
        }).catch(function (e) {
            err('the program could not be loaded: ' + e);
            abort(e);
        });
        return {};
    };
}

// The game's sounds, on one audio context for the whole visit, made and
// resumed by the visitor's gestures (before the first, the page may not
// sound, and each sound passes silently). Each sound is handed over whole
// and scheduled on the context's own clock, which the browser's audio
// thread keeps, so that it is heard whole however busy the page is.
// Sounds are placed on that clock as far apart as the game played them:
// the first of a run of sounds at the context's next moment, each later one
// by the page's clock from it. A context that starts late, as one made by
// the very gesture that presses START, then shifts the whole run alike, and
// the reel stops stay where they belong against the coins. How long a sound
// holds the game is timed by the program (ui/web/web_audio.cpp), not here.
(function () {
    var Context = globalThis.AudioContext || globalThis.webkitAudioContext;
    if (!Context || typeof window === 'undefined') return;
    var LEAD = 0.03;      // s: from a sound's handing over to its place on the context's clock
    var AHEAD = 1.0;      // s: a place this far from the context's clock means the run is lost (its clock stood still)
    var context = null;
    var run = null;       // {page: ms, at: s}: the first sound of a run of them, on both clocks
    var sounds = [];      // {source, end: s} of the sounds not yet over
    var active = function () {
        return !navigator.userActivation || navigator.userActivation.hasBeenActive;
    };
    var made = function () {
        if (!context && active()) {
            try {
                context = new Context({ latencyHint: 'interactive' });
            } catch (e) {
                return null;
            }
            // The context never plays pure silence: WebKit's output drops
            // the first 10 to 20 ms of a sound that follows a silence. A
            // millionth of full scale is below the least step of a 16-bit
            // sample, and so never heard.
            if (context.createConstantSource) {
                var floor = context.createConstantSource();
                floor.offset.value = 1e-6;
                floor.connect(context.destination);
                floor.start();
            }
        }
        return context;
    };
    var resume = function () {
        if (context && context.state !== 'running' && context.state !== 'closed')
            context.resume().catch(function () {});
    };
    // Where on the context's clock a moment of the page's falls, in this run.
    var place = function (page) {
        if (!run) return null;
        return run.at + (page - run.page) / 1000;
    };
    // Stops what should not be heard after the page's moment `page`: all of
    // it, where the context is not playing (its sounds would come later, or
    // all at once).
    var cut = function (page) {
        var playing = context && context.state === 'running';
        var at = playing ? place(page) : null;
        sounds = sounds.filter(function (s) {
            if (at !== null && s.end <= at + 0.005) return false;  // over, or as good as
            try {
                if (at === null) s.source.stop(); else s.source.stop(Math.max(at, context.currentTime));
            } catch (e) {}
            return false;
        });
        if (!playing) run = null;  // the next sound begins a run afresh
    };
    Module['brimvaleAudio'] = {
        open: function () {
            var c = made();
            if (!c || c.state === 'closed') return 0;
            resume();
            return 1;
        },
        play: function (samples, channels, rate) {
            var page = performance.now();
            var c = made();
            if (!c) return;
            var frames = samples.length / channels;
            var buffer = c.createBuffer(channels, frames, rate);
            for (var ch = 0; ch < channels; ch++) {
                var data = buffer.getChannelData(ch);
                for (var i = 0, j = ch; i < frames; i++, j += channels) data[i] = samples[j] / 32768;
            }
            // A run is placed afresh only where its place is far from the
            // context's clock. Firefox gives the page a currentTime up to
            // some 60 ms old, fresher at one reading than at the next: a place
            // that looks a little behind it is no more behind what the
            // context plays than the run's first sound was (placed afresh,
            // such a stop came 30 ms late).
            var at = place(page);
            if (at === null || Math.abs(at - c.currentTime) > AHEAD) {
                run = { page: page, at: c.currentTime + LEAD };
                at = run.at;
            }
            var source = c.createBufferSource();
            source.buffer = buffer;
            source.connect(c.destination);
            source.start(at);
            var sound = { source: source, end: at + buffer.duration };
            sounds.push(sound);
            source.onended = function () {
                sounds = sounds.filter(function (s) { return s !== sound; });
                source.disconnect();
            };
        },
        stop: function () { cut(performance.now()); },
        // The game has been quiet a while: the next sound begins a run of its own.
        close: function () {
            cut(performance.now());
            run = null;
        },
        lost: function () { return !context || context.state === 'closed'; }
    };
    // Every gesture resumes a context the browser has suspended meanwhile.
    var gestures = ['keydown', 'mousedown', 'pointerdown', 'touchstart', 'touchend'];
    var gesture = function (e) {
        if (!e.isTrusted) return;  // only the visitor's own gesture lets the page sound
        made();
        resume();
    };
    gestures.forEach(function (g) { window.addEventListener(g, gesture, true); });
})();
