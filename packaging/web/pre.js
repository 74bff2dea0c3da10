// Runs inside the game's module before it starts.

// The canvas is drawn at the page's pixel ratio rounded to a whole number
// from 1 to 4, as the desktop rounds its scale: the painter scales by whole
// numbers only. (SDL reads the ratio by this name.)
var devicePixelRatio = Math.min(4, Math.max(1, Math.round(globalThis.devicePixelRatio || 1)));

// The sounds and faces lie beside the page; each is fetched into the game's
// working folder before it starts. One that is missing is left out, and the
// game does as it does for a missing file.
Module['preRun'] = [].concat(Module['preRun'] || [], function () {
    var folder = '/brimvale';
    FS.mkdir(folder);
    FS.chdir(folder);
    (Module['brimvaleFiles'] || []).forEach(function (name) {
        addRunDependency('brimvale:' + name);
        fetch(name).then(function (response) {
            return response.ok ? response.arrayBuffer() : null;
        }).catch(function () {
            return null;
        }).then(function (bytes) {
            if (bytes) FS.writeFile(folder + '/' + name, new Uint8Array(bytes));
            removeRunDependency('brimvale:' + name);
        });
    });
});
