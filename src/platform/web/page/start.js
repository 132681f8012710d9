// Starts the app. A version of it that the service worker cached while the
// app last ran takes over first, before anything of the app is loaded, so
// the page never mixes two versions' files; then the code loads, and the
// service worker is registered once the page has loaded.
(function() {
  var sw = navigator.serviceWorker;

  // The browser offers to install the app as one of the phone's: kept for
  // the options screen, which offers it itself (web_app_install.cpp).
  window.addEventListener('beforeinstallprompt', function(event) {
    event.preventDefault();
    window.velunoraInstallPrompt = event;
    window.dispatchEvent(new Event('velunora-install-change'));
  });
  window.addEventListener('appinstalled', function() {
    window.velunoraInstallPrompt = null;
    window.dispatchEvent(new Event('velunora-install-change'));
  });

  function loadApp() {
    var script = document.createElement('script');
    script.src = 'velunora.js';
    document.body.appendChild(script);
    if (!sw) return;
    var register = function() {
      sw.register('sw.js').catch(function(err) { console.warn('velunora: no service worker: ' + err.message); });
    };
    if (document.readyState === 'complete') register();
    else window.addEventListener('load', register);
  }

  if (!sw || !sw.controller) {
    loadApp();
    return;
  }
  sw.getRegistration().then(function(registration) {
    var waiting = registration && registration.waiting;
    if (!waiting) {
      loadApp();
      return;
    }
    sw.addEventListener('controllerchange', function() { location.reload(); });
    waiting.postMessage('velunora-activate');
  }).catch(loadApp);
})();
