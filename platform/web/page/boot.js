'use strict';
(function () {
  var started = performance.now();
  var fill = document.getElementById('fill'), statusLine = document.getElementById('status');
  var bar = document.getElementById('bar');
  var loading = document.getElementById('loading');
  // The build's file names (hashed, so they can be cached for good); the
  // build writes them in here.
  var FILES = {/*site files*/};
  function file(name) { return FILES[name] || name; }

  // Only a page its server marks for testing takes the game's options from its
  // address: on the public page a link must not change what the game does or
  // where it downloads levels from.
  var testMode = document.documentElement.hasAttribute('data-test-mode');
  var params = new URLSearchParams(testMode ? location.search : '');
  // ?scene=PlayScene&frames=60, or ?args=...
  var args = ['--data-dir', '/data'];
  if (params.get('scene')) args.push('--scene', params.get('scene'));
  if (params.get('frames')) args.push('--frames', params.get('frames'));
  if (params.get('screenshot')) args.push('--screenshot', params.get('screenshot'));
  if (params.get('args')) args = args.concat(params.get('args').split(' ').filter(Boolean));
  // The deployment's service (named in the page) for levels and scores; without
  // one, levels come from where this page came from and no score is sent.
  var named = document.querySelector('meta[name="rillmark-service-base"]');
  var service = params.get('service') || (named && named.content);
  if (service) args.push('--set', 'service_base=' + service);
  else if (/^https?:$/.test(location.protocol)) args.push('--set', 'service_default=' + location.origin + '/');

  // Progress: the code and content downloads, then pictures, fonts and stored data.
  var parts = { download: 0, assets: 0 };
  function show() {
    var p = Math.min(1, parts.download * 0.7 + parts.assets * 0.3);
    fill.style.width = (p * 100).toFixed(1) + '%';
    bar.setAttribute('aria-valuenow', String(Math.round(p * 100)));
  }
  function say(text, alarm) {
    statusLine.setAttribute('role', alarm ? 'alert' : 'status');
    statusLine.textContent = text;
  }

  function mime(name) {
    return /\.svg$/.test(name) ? 'image/svg+xml' : /\.png$/.test(name) ? 'image/png' : 'application/octet-stream';
  }

  // Pictures and fonts come out of the preloaded package and are handed to
  // the browser before the first frame, so no frame lacks them.
  function loadAssets() {
    var rm = Module.rm = Module.rm || {};
    rm.sprites = {};
    rm.sounds = rm.sounds || {};
    var jobs = [];
    var dir = '/content/sprites';
    FS.readdir(dir).forEach(function (f) {
      var m = /^(.*)\.(svg|png)$/.exec(f);
      if (!m) return;
      var url = URL.createObjectURL(new Blob([FS.readFile(dir + '/' + f)], { type: mime(f) }));
      var img = new Image();
      img.src = url;
      jobs.push(img.decode().then(function () {
        // An SVG stays a vector picture, rasterised again at each size it is drawn.
        if (!rm.sprites[m[1]] || m[2] === 'svg')
          rm.sprites[m[1]] = { image: img, svg: m[2] === 'svg', width: img.naturalWidth, height: img.naturalHeight };
      }).catch(function () { console.warn('sprite ' + f + ' cannot be decoded'); }));
    });
    [['RillmarkBold', 'Comfortaa-Bold.ttf'], ['RillmarkRegular', 'Comfortaa-Regular.ttf']].forEach(function (f) {
      var path = '/content/fonts/' + f[1];
      try {
        var face = new FontFace(f[0], FS.readFile(path));
        jobs.push(face.load().then(function (loaded) { document.fonts.add(loaded); }));
      } catch (e) {
        console.warn('font ' + path + ': ' + e);
      }
    });
    // A build that still packs its sounds with the pictures.
    try {
      FS.readdir('/content/sounds').forEach(function (f) {
        var m = /^(.*)\.(wav|ogg)$/.exec(f);
        if (m && !rm.sounds[m[1]]) rm.sounds[m[1]] = FS.readFile('/content/sounds/' + f);
      });
    } catch (e) {}
    var done = 0;
    jobs.forEach(function (j) { j.then(function () { parts.assets = ++done / jobs.length; show(); }); });
    return Promise.all(jobs);
  }

  // Sounds are not needed for the first screen (nothing sounds before a
  // gesture): they come after its frame, and the game hears of each.
  function loadSounds() {
    var list = FILES.sounds || {};
    var rm = Module.rm;
    return Promise.all(Object.keys(list).map(function (name) {
      return fetch(list[name]).then(function (res) {
        if (!res.ok) throw new Error('HTTP ' + res.status);
        return res.arrayBuffer();
      }).then(function (buf) {
        rm.sounds[name] = new Uint8Array(buf);
        if (rm.soundArrived) rm.soundArrived(name);
      }).catch(function (e) { console.warn('sound ' + name + ' cannot be loaded: ' + e); });
    }));
  }

  var Module = window.Module = {
    canvas: document.getElementById('canvas'),
    arguments: args,
    rm: { sounds: {}, soundsComing: !!FILES.sounds },
    locateFile: function (path, prefix) { return (prefix || '') + file(path); },
    print: function (t) { console.log(t); },
    printErr: function (t) { console.warn(t); },
    setStatus: function (t) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(t || '');
      if (m) { parts.download = Number(m[1]) / Number(m[2]); show(); }
    },
    preRun: [function () {
      // The data folder lives in IndexedDB; its stored state is read before main.
      FS.mkdir('/data');
      FS.mount(IDBFS, {}, '/data');
      Module.addRunDependency('storage');
      Module.rmStore.load(function (e) {
        if (e) console.warn('storage: cannot read IndexedDB: ' + e);
        Module.removeRunDependency('storage');
      });
      Module.addRunDependency('assets');
      say('Preparing…');
      loadAssets().then(function () { Module.removeRunDependency('assets'); });
    }],
    onRuntimeInitialized: function () {
      Module.rm.startedAt = started;
    },
    postRun: [function () {
      var rm = Module.rm;
      // Hidden after the first frame is on the canvas.
      requestAnimationFrame(function () {
        requestAnimationFrame(function () {
          rm.firstFrameMs = performance.now() - started;
          loading.style.display = 'none';
          say('');
          loadSounds().then(function () {
            rm.soundsComing = false;
            rm.soundsLoaded = true;
            offlineCopy();
          });
        });
      });
    }],
    onAbort: function (what) {
      loading.style.display = '';
      loading.classList.add('failed');
      say('The game stopped: ' + what, true);
    },
  };
  // Leaving or hiding the page is the browser's way of quitting: the store is saved.
  function flushNow() { if (Module.calledRun && Module._rm_save_prefs) Module._rm_save_prefs(); }
  document.addEventListener('visibilitychange', function () { if (document.visibilityState === 'hidden') flushNow(); });
  window.addEventListener('pagehide', flushNow);
  Module.state = function () { return JSON.parse(Module.UTF8ToString(Module._rm_scene_state())); };
  Module.camera = function () { return JSON.parse(Module.UTF8ToString(Module._rm_camera_state())); };
  Module.screenFit = function () { return JSON.parse(Module.UTF8ToString(Module._rm_screen_fit())); };
  // Resolves once every change so far is in IndexedDB.
  Module.whenSaved = function () {
    return new Promise(function (resolve) {
      var rm = Module.rm;
      if (!rm.dirty && !rm.flushing) resolve();
      else (rm.flushWaiters = rm.flushWaiters || []).push(resolve);
    });
  };
  // Pinch, double-tap and scroll gestures on the game belong to the game; the
  // rest of the page zooms as any page does.
  var canvas = Module.canvas;
  ['gesturestart', 'gesturechange', 'dblclick'].forEach(function (t) {
    canvas.addEventListener(t, function (e) { e.preventDefault(); }, { passive: false });
  });
  canvas.addEventListener('touchmove', function (e) { e.preventDefault(); }, { passive: false });
  document.addEventListener('wheel', function (e) { if (e.ctrlKey && e.target === canvas) e.preventDefault(); }, { passive: false });

  // The offline copy. Registered once the game and its sounds are here, so
  // the worker's install finds every file in the HTTP cache rather than
  // downloading it again.
  var updateButton = document.getElementById('update'), takingOver = false;
  function offlineCopy() {
    if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol) || params.has('nosw')) return;
    navigator.serviceWorker.register('sw.js').then(function (reg) {
      function waiting(worker) {
        Module.rm.updateReady = true;
        // Offered between levels only: a reload in the middle of one would lose it.
        var timer = setInterval(function () {
          var s;
          try { s = Module.state(); } catch (e) { return; }
          updateButton.hidden = s.scene === 'PlayScene' && !s.complete;
        }, 1000);
        updateButton.onclick = function () {
          clearInterval(timer);
          takingOver = true;
          updateButton.hidden = true;
          flushNow();
          (Module.whenSaved ? Module.whenSaved() : Promise.resolve()).then(function () {
            worker.postMessage('take over');
          });
        };
      }
      function watch(worker) {
        worker.addEventListener('statechange', function () {
          if (worker.state === 'installed' && navigator.serviceWorker.controller) waiting(worker);
        });
      }
      if (reg.waiting && navigator.serviceWorker.controller) waiting(reg.waiting);
      if (reg.installing) watch(reg.installing);
      reg.addEventListener('updatefound', function () { watch(reg.installing); });
      // Only the tab whose player asked reloads: another may be in a level.
      var reloading = false;
      navigator.serviceWorker.addEventListener('controllerchange', function () {
        if (takingOver && !reloading) {
          reloading = true;
          location.reload();
        }
      });
    }).catch(function (e) { console.warn('no offline copy: ' + e); });
  }

  var s = document.createElement('script');
  s.src = file('rillmark.js');
  s.onerror = function () { Module.onAbort(file('rillmark.js') + ' could not be loaded'); };
  document.body.appendChild(s);
})();
