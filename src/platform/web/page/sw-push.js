// The push handlers of the service worker come here.
