// Runs before the app's main(): the data folder comes back from IndexedDB
// first, and the page's own listeners go in.
Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('velunora-data');
  FS.syncfs(true, function(err) {
    if (err) console.warn('velunora: the data folder could not be read back: ' + err);
    removeRunDependency('velunora-data');
  });
});

// The browser lets audio start only after a user's gesture; a touchstart
// does not count in Chrome, its touchend does.
(function() {
  var resume = function() {
    var sdl = Module.SDL2;
    var ctx = sdl && sdl.audioContext;
    if (ctx && ctx.state === 'suspended') ctx.resume();
  };
  ['touchend', 'click', 'keydown'].forEach(function(type) {
    window.addEventListener(type, resume, true);
  });
})();
