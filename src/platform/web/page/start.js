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

  // From the network, once the launch look is on the screen: the code's and
  // the data's downloads then share it with nothing the first picture needs.
  // A page that is not shown paints nothing, and waits no longer. From the
  // service worker's cache nothing is shared: the code loads at once.
  function loadApp() {
    var started = false;
    var go = function() {
      if (started) return;
      started = true;
      loadCode();
    };
    if (document.visibilityState !== 'visible' || !window.PerformanceObserver) { go(); return; }
    try {
      new PerformanceObserver(function(list) {
        if (list.getEntriesByName('first-contentful-paint').length) go();
      }).observe({ type: 'paint', buffered: true });
    } catch (e) { go(); return; }
    setTimeout(go, 1000);
  }
  function loadCode() {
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
      loadCode();
      return;
    }
    sw.addEventListener('controllerchange', function() { location.reload(); });
    waiting.postMessage('velunora-activate');
  }).catch(loadApp);
})();
