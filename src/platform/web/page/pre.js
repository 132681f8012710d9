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

// SDL asks WebGL whether the framebuffer is complete each time it draws into
// a texture; the answer waits for the GPU to finish everything queued before
// it, which stalls the page for tens of milliseconds at a time. SDL's render
// targets are a framebuffer with one RGBA texture attached, complete by
// WebGL's rules whenever the texture exists, so the page answers itself
// while the context lives.
(function() {
  var canvas = Module.canvas;
  if (!canvas) return;
  var getContext = canvas.getContext;
  canvas.getContext = function(type, attributes) {
    var gl = getContext.call(this, type, attributes);
    if (gl && gl.checkFramebufferStatus && !gl.velunoraNoStall) {
      var check = gl.checkFramebufferStatus;
      gl.checkFramebufferStatus = function(target) {
        return gl.isContextLost() ? check.call(gl, target) : gl.FRAMEBUFFER_COMPLETE;
      };
      gl.velunoraNoStall = true;
    }
    return gl;
  };
})();
