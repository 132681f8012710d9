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

// ?script=ADDRESS: an automation script for the app, from this page's own
// origin only, put where main() looks for it (main_web.cpp).
Module.preRun.push(function() {
  var address = new URLSearchParams(location.search).get('script');
  if (!address) return;
  var url;
  try { url = new URL(address, location.href); } catch (e) { url = null; }
  if (!url || url.origin !== location.origin) {
    console.error('velunora: the script must come from ' + location.origin + ', not ' + address);
    return;
  }
  addRunDependency('velunora-script');
  fetch(url, { cache: 'no-store' }).then(function(r) {
    if (!r.ok) throw new Error('HTTP ' + r.status);
    return r.text();
  }).then(function(text) {
    FS.mkdirTree('/script');
    FS.writeFile('/script/run.script', text);
  }).catch(function(err) {
    console.error('velunora: cannot fetch the script ' + url.href + ': ' + err.message);
  }).finally(function() {
    removeRunDependency('velunora-script');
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
