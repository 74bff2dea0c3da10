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

// One audio context for the whole visit, started by the first gesture, so
// that it already runs when START's handler opens the sound device: a
// context made then would start its sound tens of ms late, and the reel
// stops, which count from START, would come early against it. SDL makes and
// closes a context at every open and close of its device; it gets this one,
// and its closing is a pause of the device only.
(function () {
    var Context = globalThis.AudioContext || globalThis.webkitAudioContext;
    if (!Context || typeof window === 'undefined') return;
    var context = null;
    var kept = function () {
        if (!context) {
            context = new Context();
            context.close = function () { return Promise.resolve(); };
        }
        if (context.state === 'suspended' && navigator.userActivation && navigator.userActivation.isActive)
            context.resume();
        return context;
    };
    var SDL2 = Module['SDL2'] = Module['SDL2'] || {};
    Object.defineProperty(SDL2, 'audioContext', { get: kept, set: function () {}, configurable: true });
    var gestures = ['keydown', 'mousedown', 'pointerdown', 'touchstart', 'touchend'];
    var first = function (e) {
        if (!e.isTrusted) return;  // only the visitor's own gesture lets the page sound
        gestures.forEach(function (g) { window.removeEventListener(g, first, true); });
        kept();
    };
    gestures.forEach(function (g) { window.addEventListener(g, first, true); });
})();
