// Runs inside the game's module before it starts.

// The canvas is drawn at the page's pixel ratio rounded to a whole number
// from 1 to 4, as the desktop rounds its scale: the painter scales by whole
// numbers only. (SDL reads the ratio by this name.)
var devicePixelRatio = Math.min(4, Math.max(1, Math.round(globalThis.devicePixelRatio || 1)));

// The sounds and faces lie beside the page; each is fetched while the
// program itself loads, and put in the game's working folder before it
// starts. One that is missing is left out, and the game does as it does for
// a missing file.
var brimvaleFetches = (Module['brimvaleFiles'] || []).map(function (name) {
    return fetch(name).then(function (response) {
        return response.ok ? response.arrayBuffer() : null;
    }).catch(function () {
        return null;
    }).then(function (bytes) {
        return { name: name, bytes: bytes };
    });
});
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
