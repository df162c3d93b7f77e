// The browser side of the web backend: WebGL drawing, pictures and text
// rasterised by the browser, input, Web Audio, fetch, storage and services.
// The page (index.html) preloads pictures, fonts and sounds into Module.rm.
mergeInto(LibraryManager.library, {
  $RM__postset: 'RM.init();',
  $RM__deps: ['$FS', '$IDBFS'],
  $RM: {
    gl: null,
    textures: [null],
    freeIds: [],
    events: [],
    // A screen at rest takes no animation frames: the loop is paused until an
    // input, a resize, another tab's store or the game's next timed call.
    sleeping: false,
    wakeTimer: 0,
    sleep: function (ms) {
      RM.sleeping = true;
      clearTimeout(RM.wakeTimer);
      RM.wakeTimer = setTimeout(RM.wake, Math.max(0, ms));
    },
    wake: function () {
      if (!RM.sleeping) return;
      RM.sleeping = false;
      clearTimeout(RM.wakeTimer);
      Module._rm_wake();
    },
    // A picture is decoded the first time it is asked for (the page also
    // decodes the rest in idle moments); false when it already was.
    decodeSprite: function (s) {
      if (typeof s === 'string') s = Module.rm.sprites[s];
      if (!s || s.image) return false;
      var img = s.image = new Image();
      img.src = URL.createObjectURL(new Blob([FS.readFile(s.path)], { type: s.type }));
      s.decoding = img.decode().then(function () {
        s.ready = true;
      }, function () {
        s.failed = true;
        err('sprite ' + s.path + ' cannot be decoded');
      }).then(RM.wake);
      return true;
    },
    init: function () {
      Module.rm = Module.rm || {};
      Module.rm.sleep = RM.sleep;
      Module.rm.decodeSprite = RM.decodeSprite;
      Module.rmStore = { load: RM.storeLoad };
    },
    // The data folder's copy in IndexedDB, shared by every tab of the game.
    // Each tab remembers the stamp of every file as it last agreed with the
    // store; a sync pushes what changed here, pulls what another tab changed,
    // and merges the preference file key by key when both did.
    synced: {},
    syncedPrefs: null,
    channel: null,
    prefsPath: '/data/prefs.json',
    readText: function (path) {
      try { return FS.readFile(path, { encoding: 'utf8' }); } catch (e) { return null; }
    },
    storeLoad: function (done) {
      FS.syncfs(true, function (e) {
        if (!e) {
          var mount = FS.lookupPath('/data').node.mount;
          IDBFS.getLocalSet(mount, function (err, local) {
            if (!err) Object.keys(local.entries).forEach(function (p) { RM.synced[p] = local.entries[p].timestamp.getTime(); });
            RM.syncedPrefs = RM.readText(RM.prefsPath);
            if (typeof BroadcastChannel === 'function') {
              RM.channel = new BroadcastChannel('rillmark-store');
              // Another tab saved: take it in now rather than at our next save.
              RM.channel.onmessage = function () { RM.storeChanged(); RM.wake(); };
            }
            done(err);
          });
        } else {
          done(e);
        }
      });
    },
    // Three-way, key by key: a key this tab changed since the last sync keeps
    // its value, every other key takes the store's.
    mergePrefs: function (base, mine, theirs) {
      function parse(t) {
        try { var v = JSON.parse(t); return v && typeof v === 'object' && !Array.isArray(v) ? v : null; } catch (e) { return null; }
      }
      var b = parse(base) || {}, m = parse(mine), t = parse(theirs);
      if (!m) return theirs;
      if (!t) return mine;
      var out = {};
      Object.keys(Object.assign({}, b, m, t)).forEach(function (k) {
        var v = JSON.stringify(m[k]) !== JSON.stringify(b[k]) ? m[k] : t[k];
        if (v !== undefined) out[k] = v;
      });
      // The store's own layout (platform/prefs.cpp).
      return '{' + Object.keys(out).sort().map(function (k) {
        var v = out[k], inner = Object.keys(v).map(function (n) { return JSON.stringify(n) + ': ' + JSON.stringify(v[n]); });
        return '\n' + JSON.stringify(k) + ': {' + inner.join(', ') + '}';
      }).join(',') + '\n}\n';
    },
    // One sync in one IndexedDB transaction, so no other tab's write falls
    // between reading the store and writing it.
    storeSync: function (done) {
      var mount = FS.lookupPath('/data').node.mount;
      IDBFS.getLocalSet(mount, function (err, local) {
        if (err) return done(err);
        IDBFS.getDB(mount.mountpoint, function (err, db) {
          if (err) return done(err);
          var tx, store;
          try {
            tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
            store = tx.objectStore(IDBFS.DB_STORE_NAME);
          } catch (e) {
            return done(e);
          }
          var remote = {}, next = {}, failed = null, pulledPrefs = false, pushed = false;
          Object.keys(RM.synced).forEach(function (p) { next[p] = RM.synced[p]; });
          function fail(e) { if (e && !failed) failed = e; }
          tx.onerror = function (e) { fail(tx.error || e); e.preventDefault(); };
          tx.oncomplete = function () {
            if (failed) return done(failed);
            RM.synced = next;
            RM.syncedPrefs = RM.readText(RM.prefsPath);
            if (pulledPrefs && Module._rm_prefs_refresh) Module._rm_prefs_refresh();
            if (pushed && RM.channel) RM.channel.postMessage('stored');
            done(null);
          };
          store.index('timestamp').openKeyCursor().onsuccess = function (ev) {
            var c = ev.target.result;
            if (c) {
              remote[c.primaryKey] = c.key.getTime();
              c.continue();
              return;
            }
            plan();
          };
          function push(p) {
            pushed = true;
            IDBFS.loadLocalEntry(p, function (e, entry) {
              if (e) return fail(e);
              next[p] = entry.timestamp.getTime();
              IDBFS.storeRemoteEntry(store, p, entry, fail);
            });
          }
          function pull(p) {
            IDBFS.loadRemoteEntry(store, p, function (e, entry) {
              if (e || !entry) return fail(e);
              if (p === RM.prefsPath) pulledPrefs = true;
              next[p] = entry.timestamp.getTime();
              IDBFS.storeLocalEntry(p, entry, fail);
            });
          }
          function mergeInto(p) {
            IDBFS.loadRemoteEntry(store, p, function (e, entry) {
              if (e || !entry) return fail(e);
              var theirs = new TextDecoder().decode(entry.contents);
              var merged = RM.mergePrefs(RM.syncedPrefs, RM.readText(p), theirs);
              FS.writeFile(p, merged);
              pulledPrefs = true;
              push(p);
            });
          }
          function plan() {
            var all = Object.assign({}, RM.synced, remote, local.entries);
            Object.keys(all).sort().forEach(function (p) {
              var l = local.entries[p], rt = remote[p], st = RM.synced[p];
              // Removed since the local set was read (a score sent meanwhile): as if never there.
              if (l && !FS.analyzePath(p).exists) l = undefined;
              var lt = l ? l.timestamp.getTime() : undefined;
              var isDir = l && FS.isDir(FS.stat(p).mode);
              if (isDir) {
                if (rt === undefined) push(p);
                else next[p] = lt;
                return;
              }
              var prefs = p === RM.prefsPath;
              var mineChanged = lt !== undefined && (lt !== st || (prefs && RM.readText(p) !== RM.syncedPrefs));
              var theirsChanged = rt !== undefined && rt !== st;
              if (mineChanged && theirsChanged && prefs) mergeInto(p);
              else if (mineChanged) push(p);
              else if (theirsChanged) pull(p);
              else if (lt === undefined && rt !== undefined && st !== undefined) {
                IDBFS.removeRemoteEntry(store, p, fail);  // removed here
                delete next[p];
              } else if (rt === undefined && lt !== undefined && st !== undefined) {
                IDBFS.removeLocalEntry(p, fail);  // removed by another tab
                delete next[p];
              } else if (lt === undefined && rt === undefined) {
                delete next[p];
              }
            });
          }
        });
      });
    },
    // A change to the data folder: synced at once, one sync at a time (a
    // change during a sync gets another), one tab at a time where the
    // browser has Web Locks.
    storeChanged: function () {
      var rm = Module.rm;
      rm.dirty = true;
      if (rm.flushing) return;
      function flush() {
        rm.dirty = false;
        rm.flushing = true;
        RM.exclusive(function (release) {
          RM.storeSync(function (e) {
            release();
            rm.flushing = false;
            if (e) err('storage: cannot save to IndexedDB: ' + e);
            else rm.flushes = (rm.flushes || 0) + 1;
            if (rm.dirty) flush();
            else (rm.flushWaiters || []).splice(0).forEach(function (f) { f(); });
          });
        });
      }
      flush();
    },
    exclusive: function (fn) {
      if (!navigator.locks) return fn(function () {});
      navigator.locks.request('rillmark-store', function () {
        return new Promise(function (resolve) { fn(resolve); });
      }).catch(function (e) { err('storage: no lock: ' + e); });
    },
    addTexture: function (tex) {
      var id = RM.freeIds.length ? RM.freeIds.pop() : RM.textures.length;
      RM.textures[id] = tex;
      return id;
    },
    upload: function (source, mipmaps) {
      var gl = RM.gl;
      var tex = gl.createTexture();
      gl.bindTexture(gl.TEXTURE_2D, tex);
      gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, true);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, source);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
      if (mipmaps) {
        gl.generateMipmap(gl.TEXTURE_2D);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR_MIPMAP_LINEAR);
      } else {
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
      }
      return RM.addTexture(tex);
    },
    scratch: null,
    scratchCanvas: function (w, h) {
      if (!RM.scratch) RM.scratch = document.createElement('canvas');
      var c = RM.scratch;
      c.width = w;
      c.height = h;
      var ctx = c.getContext('2d');
      ctx.clearRect(0, 0, w, h);
      return ctx;
    },
    program: function (vs, fs) {
      var gl = RM.gl;
      function shader(type, src) {
        var s = gl.createShader(type);
        gl.shaderSource(s, src);
        gl.compileShader(s);
        if (!gl.getShaderParameter(s, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(s));
        return s;
      }
      var p = gl.createProgram();
      gl.attachShader(p, shader(gl.VERTEX_SHADER, vs));
      gl.attachShader(p, shader(gl.FRAGMENT_SHADER, fs));
      gl.linkProgram(p);
      if (!gl.getProgramParameter(p, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(p));
      var u = {};
      var n = gl.getProgramParameter(p, gl.ACTIVE_UNIFORMS);
      for (var i = 0; i < n; ++i) {
        var name = gl.getActiveUniform(p, i).name;
        u[name] = gl.getUniformLocation(p, name);
      }
      return { p: p, u: u };
    },
    rgba: function (c) {
      return 'rgba(' + ((c >>> 24) & 255) + ',' + ((c >>> 16) & 255) + ',' + ((c >>> 8) & 255) + ',' + (c & 255) / 255 + ')';
    },
    meshes: [null],
    keyNames: {},
  },

  rm_gl_init__deps: ['$RM'],
  rm_gl_init: function () {
    var canvas = Module.canvas;
    // The drawing buffer is not kept: a frame that changed nothing is not drawn
    // at all, and the page keeps showing the last one; captures draw anew. It
    // is not multisampled: frames with meshes are smoothed on their own.
    var gl = canvas.getContext('webgl2', { alpha: false, antialias: false, depth: true, premultipliedAlpha: true, preserveDrawingBuffer: false });
    if (!gl) return 0;
    RM.gl = gl;
    RM.quad = RM.program(
      '#version 300 es\nin vec4 aPos; in vec2 aUv; in vec4 aColor; out vec2 vUv; out vec4 vColor;\n' +
        'void main() { gl_Position = aPos; vUv = aUv; vColor = aColor; }',
      '#version 300 es\nprecision mediump float; in vec2 vUv; in vec4 vColor; uniform sampler2D uTex; out vec4 o;\n' +
        'void main() { vec4 t = texture(uTex, vUv); o = t * vec4(vColor.rgb * vColor.a, vColor.a); }');
    // The desktop's lighting: a light from above and the upper left, an ambient floor,
    // faces without normals lit on the side the camera sees.
    RM.mesh = RM.program(
      '#version 300 es\nin vec3 aPos; in vec3 aP0; in vec3 aP1; in vec3 aP2; in vec3 aNormal; in vec4 aColor;\n' +
        'uniform mat4 uModel; uniform mat4 uViewProj; uniform mat3 uNormalMat; uniform vec4 uTint;\n' +
        'uniform int uLit; uniform int uSmooth; uniform int uOrtho; uniform vec3 uCamPos; uniform vec3 uCamForward;\n' +
        'out vec4 vColor;\n' +
        'const vec3 kToLight = normalize(vec3(-0.35, 1.0, 0.45));\n' +
        'void main() {\n' +
        '  vec4 w = uModel * vec4(aPos, 1.0); gl_Position = uViewProj * w;\n' +
        '  vec4 base = aColor * uTint; float light = 1.0;\n' +
        '  if (uLit == 1) {\n' +
        '    vec3 n;\n' +
        '    if (uSmooth == 1) { n = normalize(uNormalMat * aNormal); }\n' +
        '    else {\n' +
        '      vec3 w0 = (uModel * vec4(aP0, 1.0)).xyz, w1 = (uModel * vec4(aP1, 1.0)).xyz, w2 = (uModel * vec4(aP2, 1.0)).xyz;\n' +
        '      vec3 c = cross(w1 - w0, w2 - w0); float len = length(c); n = len > 0.0 ? c / len : vec3(0.0, 1.0, 0.0);\n' +
        '      vec3 view = uOrtho == 1 ? uCamForward : w0 - uCamPos; if (dot(n, view) > 0.0) n = -n;\n' +
        '    }\n' +
        '    light = 0.38 + 0.62 * max(0.0, dot(n, kToLight));\n' +
        '  }\n' +
        '  vColor = vec4(clamp(base.rgb * light, 0.0, 1.0), clamp(base.a, 0.0, 1.0));\n' +
        '}',
      '#version 300 es\nprecision mediump float; in vec4 vColor; out vec4 o; void main() { o = vColor; }');
    RM.quadBuffer = gl.createBuffer();
    RM.quadVao = gl.createVertexArray();
    gl.bindVertexArray(RM.quadVao);
    gl.bindBuffer(gl.ARRAY_BUFFER, RM.quadBuffer);
    var q = RM.quad.p, stride = 40;
    [['aPos', 4, 0], ['aUv', 2, 16], ['aColor', 4, 24]].forEach(function (a) {
      var loc = gl.getAttribLocation(q, a[0]);
      gl.enableVertexAttribArray(loc);
      gl.vertexAttribPointer(loc, a[1], gl.FLOAT, false, stride, a[2]);
    });
    gl.bindVertexArray(null);
    // Untextured quads sample a white pixel.
    var white = RM.scratchCanvas(1, 1);
    white.fillStyle = '#fff';
    white.fillRect(0, 0, 1, 1);
    RM.upload(RM.scratch, false);
    return 1;
  },

  // The canvas covers the page (its size is the page's style, fixed before the
  // first frame); its pixels follow that size. The game fits its screen inside.
  rm_frame_size__deps: ['$RM'],
  rm_frame_size: function (outW, outH) {
    // Asked every frame, but the answer only changes with the window: reading
    // the window's size and the canvas's style each time was a fifth of an
    // idle frame's script.
    if (RM.frameSize) {
      HEAP32[outW >> 2] = RM.frameSize[0];
      HEAP32[outH >> 2] = RM.frameSize[1];
      return;
    }
    if (!RM.watchingSize) {
      RM.watchingSize = true;
      var stale = function () { RM.frameSize = null; RM.safeArea = null; RM.wake(); };
      window.addEventListener('resize', stale);
      if (window.visualViewport) window.visualViewport.addEventListener('resize', stale);
      (function watchRatio() {
        var q = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
        q.addEventListener('change', function () { stale(); watchRatio(); }, { once: true });
      })();
    }
    var canvas = Module.canvas;
    var cw = canvas.clientWidth || window.innerWidth || 540, ch = canvas.clientHeight || window.innerHeight || 960;
    // Past two pixels to a point the difference is not seen, but paid for.
    var dpr = Math.min(2, window.devicePixelRatio || 1);
    var pw = Math.max(1, Math.round(cw * dpr)), ph = Math.max(1, Math.round(ch * dpr));
    if (canvas.width !== pw) canvas.width = pw;
    if (canvas.height !== ph) canvas.height = ph;
    HEAP32[outW >> 2] = pw;
    HEAP32[outH >> 2] = ph;
    RM.frameSize = [pw, ph];
  },

  // The page's safe area (env(safe-area-inset-*), through the page's --safe-*
  // properties) in canvas pixels: top, right, bottom, left.
  rm_safe_area__deps: ['$RM'],
  rm_safe_area: function (out) {
    // Read again only when the window changes (a turned phone has other insets).
    if (RM.safeArea) {
      for (var j = 0; j < 4; ++j) HEAPF32[(out >> 2) + j] = RM.safeArea[j];
      return;
    }
    var probe = RM.safeProbe;
    if (!probe) {
      probe = RM.safeProbe = document.createElement('div');
      probe.setAttribute('aria-hidden', 'true');
      probe.style.cssText = 'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;pointer-events:none;' +
        'padding:var(--safe-top,0px) var(--safe-right,0px) var(--safe-bottom,0px) var(--safe-left,0px)';
      document.body.appendChild(probe);
    }
    var cs = getComputedStyle(probe), canvas = Module.canvas;
    var k = canvas.width / Math.max(1, canvas.clientWidth || canvas.width);
    RM.safeArea = ['paddingTop', 'paddingRight', 'paddingBottom', 'paddingLeft'].map(function (side) {
      return (parseFloat(cs[side]) || 0) * k;
    });
    for (var i = 0; i < 4; ++i) HEAPF32[(out >> 2) + i] = RM.safeArea[i];
  },

  // Where the frame's clipped runs of quads are kept; w 0: nowhere.
  rm_frame_clip__deps: ['$RM'],
  rm_frame_clip: function (x, y, w, h) {
    RM.clipRect = w > 0 ? [x, y, w, h] : null;
  },

  // `smooth`: the frame has 3D meshes, whose edges are smoothed by drawing it
  // into a multisampled picture first. Flat pictures and text have smooth
  // edges of their own, and smoothing every frame costs more than the frame.
  rm_frame_begin__deps: ['$RM'],
  rm_frame_begin: function (r, g, b, smooth) {
    var gl = RM.gl;
    gl.disable(gl.SCISSOR_TEST);
    if (RM.capture) {
      gl.viewport(0, 0, RM.capture.w, RM.capture.h);
    } else {
      var w = Module.canvas.width, h = Module.canvas.height, m = RM.msaa;
      if (smooth && (!m || m.w !== w || m.h !== h)) {
        if (m) {
          gl.deleteFramebuffer(m.fb);
          m.rbs.forEach(function (x) { gl.deleteRenderbuffer(x); });
        }
        var samples = Math.min(4, gl.getParameter(gl.MAX_SAMPLES));
        m = RM.msaa = { fb: gl.createFramebuffer(), rbs: [gl.createRenderbuffer(), gl.createRenderbuffer()], w: w, h: h };
        gl.bindFramebuffer(gl.FRAMEBUFFER, m.fb);
        // RGB, as the canvas (no alpha): a multisampled picture is copied only to its own format.
        [[gl.RGB8, gl.COLOR_ATTACHMENT0], [gl.DEPTH_COMPONENT24, gl.DEPTH_ATTACHMENT]].forEach(function (f, i) {
          gl.bindRenderbuffer(gl.RENDERBUFFER, m.rbs[i]);
          gl.renderbufferStorageMultisample(gl.RENDERBUFFER, samples, f[0], w, h);
          gl.framebufferRenderbuffer(gl.FRAMEBUFFER, f[1], gl.RENDERBUFFER, m.rbs[i]);
        });
        m.ok = gl.checkFramebufferStatus(gl.FRAMEBUFFER) === gl.FRAMEBUFFER_COMPLETE;
        m.checked = false;
      }
      RM.smoothing = !!(smooth && m && m.ok);
      gl.bindFramebuffer(gl.FRAMEBUFFER, RM.smoothing ? m.fb : null);
      gl.viewport(0, 0, w, h);
    }
    gl.clearColor(r, g, b, 1);
    gl.clearDepth(1);
    gl.depthMask(true);
    gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
  },

  // A smoothed frame goes from its multisampled picture to the canvas.
  rm_frame_end__deps: ['$RM'],
  rm_frame_end: function () {
    if (!RM.smoothing) return;
    var gl = RM.gl, m = RM.msaa;
    RM.smoothing = false;
    gl.disable(gl.SCISSOR_TEST);
    gl.bindFramebuffer(gl.READ_FRAMEBUFFER, m.fb);
    gl.bindFramebuffer(gl.DRAW_FRAMEBUFFER, null);
    gl.blitFramebuffer(0, 0, m.w, m.h, 0, 0, m.w, m.h, gl.COLOR_BUFFER_BIT, gl.NEAREST);
    // A browser whose canvas cannot take the picture: later frames go unsmoothed.
    if (!m.checked) {
      m.checked = true;
      var e = gl.getError();
      if (e) {
        m.ok = false;
        err('smoothing meshes failed (GL error ' + e + '): drawn without it');
      }
    }
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
  },

  // The last 600 frames' times, how many frames were drawn, and when the first was.
  rm_frame_done__deps: ['$RM'],
  rm_frame_done: function (ms, drawn) {
    var rm = Module.rm;
    if (drawn) rm.framesDrawn = (rm.framesDrawn || 0) + 1;
    // For measuring: wait for the GPU (a software one in headless runs) too.
    if (rm.finishFrames && drawn) {
      var t0 = performance.now(), px = new Uint8Array(4);
      RM.gl.readPixels(0, 0, 1, 1, RM.gl.RGBA, RM.gl.UNSIGNED_BYTE, px);  // finish() does not wait in every browser
      ms += performance.now() - t0;
    }
    var t = rm.frameTimes = rm.frameTimes || [];
    t.push(ms);
    if (t.length > 600) t.shift();
    // The first frame drawn whole: the page's loading screen gives way to it.
    if (drawn && !rm.firstFrameAt) {
      rm.firstFrameAt = performance.now();
      if (rm.onFirstFrame) rm.onFirstFrame();
    }
  },

  // Whether there is such a picture: 0 none, 1 a bitmap, 2 an SVG (its size
  // is not needed: it is drawn at the size it is seen).
  rm_sprite_native__deps: ['$RM'],
  rm_sprite_native: function (name, outW, outH) {
    var s = Module.rm.sprites && Module.rm.sprites[UTF8ToString(name)];
    if (!s) return 0;
    HEAP32[outW >> 2] = 0;
    HEAP32[outH >> 2] = 0;
    return s.svg ? 2 : 1;
  },

  // A texture of the sprite: SVGs rasterised at w x h, bitmaps as they are;
  // -1 while its picture is still being decoded (the page is woken when it is).
  rm_sprite_texture__deps: ['$RM'],
  rm_sprite_texture: function (name, w, h) {
    var s = Module.rm.sprites && Module.rm.sprites[UTF8ToString(name)];
    if (!s || s.failed) return 0;
    if (!s.ready) {
      RM.decodeSprite(s);
      return -1;
    }
    if (!s.svg) return RM.upload(s.image, true);
    var ctx = RM.scratchCanvas(w, h);
    ctx.imageSmoothingQuality = 'high';
    ctx.drawImage(s.image, 0, 0, w, h);
    return RM.upload(RM.scratch, false);
  },

  // Text at `px` pixels in the game's font, wrapped at `wrap` pixels (0: no
  // wrapping), lines aligned; with an outline when its alpha is not zero.
  rm_text_texture__deps: ['$RM'],
  rm_text_texture: function (text, px, color, outline, bold, wrap, align, outW, outH) {
    var str = UTF8ToString(text);
    var font = px + 'px ' + (bold ? 'RillmarkBold' : 'RillmarkRegular') + ', sans-serif';
    var ctx = RM.scratchCanvas(1, 1);
    ctx.font = font;
    var lines = [];
    str.split('\n').forEach(function (para) {
      if (wrap <= 0) {
        lines.push(para);
        return;
      }
      var words = para.split(' '), line = '';
      words.forEach(function (word) {
        var next = line ? line + ' ' + word : word;
        if (line && ctx.measureText(next).width > wrap) {
          lines.push(line);
          line = word;
        } else {
          line = next;
        }
      });
      lines.push(line);
    });
    var m = ctx.measureText('Hg');
    var ascent = Math.ceil(m.fontBoundingBoxAscent || px * 0.9);
    var descent = Math.ceil(m.fontBoundingBoxDescent || px * 0.25);
    var skip = ascent + descent;
    var widths = lines.map(function (l) { return Math.ceil(ctx.measureText(l).width); });
    var o = (outline & 255) ? Math.max(1, Math.round(px * 0.07)) : 0;
    var w = Math.max(1, Math.max.apply(null, widths) + 2 * o), h = Math.max(1, skip * lines.length + 2 * o);
    ctx = RM.scratchCanvas(w, h);
    ctx.font = font;
    ctx.textBaseline = 'alphabetic';
    lines.forEach(function (l, i) {
      var x = o;
      if (align === 1) x = o + (w - 2 * o - widths[i]) / 2;
      if (align === 2) x = w - o - widths[i];
      var y = o + i * skip + ascent;
      if (o) {
        ctx.lineJoin = 'round';
        ctx.lineWidth = 2 * o;
        ctx.strokeStyle = RM.rgba(outline);
        ctx.strokeText(l, x, y);
      }
      ctx.fillStyle = RM.rgba((color | 255) >>> 0);
      ctx.fillText(l, x, y);
    });
    HEAP32[outW >> 2] = w;
    HEAP32[outH >> 2] = h;
    return RM.upload(RM.scratch, false);
  },

  rm_texture_free__deps: ['$RM'],
  rm_texture_free: function (id) {
    if (!id || !RM.textures[id]) return;
    RM.gl.deleteTexture(RM.textures[id]);
    RM.textures[id] = null;
    RM.freeIds.push(id);
  },

  // Triangles of 10 floats a vertex (clip position, uv, colour), drawn in runs
  // of one texture each (texture, first vertex, count, clipped).
  rm_draw_quads__deps: ['$RM'],
  rm_draw_quads: function (verts, vertCount, runs, runCount) {
    if (!vertCount) return;
    var gl = RM.gl;
    gl.disable(gl.DEPTH_TEST);
    gl.depthMask(false);
    gl.enable(gl.BLEND);
    gl.blendFunc(gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
    gl.useProgram(RM.quad.p);
    gl.bindVertexArray(RM.quadVao);
    gl.bindBuffer(gl.ARRAY_BUFFER, RM.quadBuffer);
    gl.bufferData(gl.ARRAY_BUFFER, HEAPF32.subarray(verts >> 2, (verts >> 2) + vertCount * 10), gl.STREAM_DRAW);
    gl.activeTexture(gl.TEXTURE0);
    gl.uniform1i(RM.quad.u.uTex, 0);
    // Runs marked clipped (buttons and panels) stay inside the game's screen.
    var clipping = false, rect = RM.clipRect;
    for (var i = 0; i < runCount; ++i) {
      var r = (runs >> 2) + i * 4;
      var clip = !!(HEAP32[r + 3] && rect);
      if (clip !== clipping) {
        clipping = clip;
        if (clip) {
          gl.enable(gl.SCISSOR_TEST);
          gl.scissor(rect[0], rect[1], rect[2], rect[3]);
        } else {
          gl.disable(gl.SCISSOR_TEST);
        }
      }
      gl.bindTexture(gl.TEXTURE_2D, RM.textures[HEAP32[r]] || RM.textures[1]);
      gl.drawArrays(gl.TRIANGLES, HEAP32[r + 1], HEAP32[r + 2]);
    }
    if (clipping) gl.disable(gl.SCISSOR_TEST);
    gl.bindVertexArray(null);
  },

  // A mesh as triangles of 19 floats a vertex: position, the triangle's three
  // corners, normal, colour.
  rm_mesh_upload__deps: ['$RM'],
  rm_mesh_upload: function (data, vertCount) {
    var gl = RM.gl;
    var vao = gl.createVertexArray(), buf = gl.createBuffer();
    gl.bindVertexArray(vao);
    gl.bindBuffer(gl.ARRAY_BUFFER, buf);
    gl.bufferData(gl.ARRAY_BUFFER, HEAPF32.subarray(data >> 2, (data >> 2) + vertCount * 19), gl.STATIC_DRAW);
    var p = RM.mesh.p, stride = 76;
    [['aPos', 3, 0], ['aP0', 3, 12], ['aP1', 3, 24], ['aP2', 3, 36], ['aNormal', 3, 48], ['aColor', 4, 60]].forEach(function (a) {
      var loc = gl.getAttribLocation(p, a[0]);
      if (loc < 0) return;
      gl.enableVertexAttribArray(loc);
      gl.vertexAttribPointer(loc, a[1], gl.FLOAT, false, stride, a[2]);
    });
    gl.bindVertexArray(null);
    var id = RM.meshes.length;
    RM.meshes[id] = { vao: vao, buf: buf, count: vertCount };
    return id;
  },

  rm_mesh_free__deps: ['$RM'],
  rm_mesh_free: function (id) {
    var m = RM.meshes[id];
    if (!m) return;
    RM.gl.deleteVertexArray(m.vao);
    RM.gl.deleteBuffer(m.buf);
    RM.meshes[id] = null;
  },

  // params: model (16), view-projection (16), normal matrix (9), tint (4),
  // camera position (3), camera forward (3); flags: lit, smooth, ortho, blended.
  rm_mesh_draw__deps: ['$RM'],
  rm_mesh_draw: function (id, params, lit, smooth, ortho, blended) {
    var m = RM.meshes[id];
    if (!m) return;
    var gl = RM.gl, u = RM.mesh.u, f = params >> 2;
    gl.useProgram(RM.mesh.p);
    gl.enable(gl.DEPTH_TEST);
    gl.depthFunc(gl.LEQUAL);
    if (blended) {
      gl.enable(gl.BLEND);
      gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
      gl.depthMask(false);
    } else {
      gl.disable(gl.BLEND);
      gl.depthMask(true);
    }
    gl.uniformMatrix4fv(u.uModel, false, HEAPF32.subarray(f, f + 16));
    gl.uniformMatrix4fv(u.uViewProj, false, HEAPF32.subarray(f + 16, f + 32));
    gl.uniformMatrix3fv(u.uNormalMat, false, HEAPF32.subarray(f + 32, f + 41));
    gl.uniform4fv(u.uTint, HEAPF32.subarray(f + 41, f + 45));
    gl.uniform3fv(u.uCamPos, HEAPF32.subarray(f + 45, f + 48));
    gl.uniform3fv(u.uCamForward, HEAPF32.subarray(f + 48, f + 51));
    gl.uniform1i(u.uLit, lit);
    gl.uniform1i(u.uSmooth, smooth);
    gl.uniform1i(u.uOrtho, ortho);
    gl.bindVertexArray(m.vao);
    gl.drawArrays(gl.TRIANGLES, 0, m.count);
    gl.bindVertexArray(null);
  },

  // Captures: the frame is drawn once more, into a framebuffer at twice the
  // logical size, and written to `path` as a PNG at the logical size.
  rm_capture_begin__deps: ['$RM'],
  rm_capture_begin: function (w, h) {
    var gl = RM.gl;
    var fb = gl.createFramebuffer(), color = gl.createRenderbuffer(), depth = gl.createRenderbuffer();
    gl.bindRenderbuffer(gl.RENDERBUFFER, color);
    gl.renderbufferStorage(gl.RENDERBUFFER, gl.RGBA8, w, h);
    gl.bindRenderbuffer(gl.RENDERBUFFER, depth);
    gl.renderbufferStorage(gl.RENDERBUFFER, gl.DEPTH_COMPONENT24, w, h);
    gl.bindFramebuffer(gl.FRAMEBUFFER, fb);
    gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.RENDERBUFFER, color);
    gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.DEPTH_ATTACHMENT, gl.RENDERBUFFER, depth);
    if (gl.checkFramebufferStatus(gl.FRAMEBUFFER) !== gl.FRAMEBUFFER_COMPLETE) {
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      [color, depth].forEach(function (r) { gl.deleteRenderbuffer(r); });
      gl.deleteFramebuffer(fb);
      return 0;
    }
    RM.capture = { fb: fb, color: color, depth: depth, w: w, h: h };
    return 1;
  },

  rm_capture_end__deps: ['$RM'],
  rm_capture_end: function (path) {
    var gl = RM.gl, c = RM.capture;
    if (!c) return 0;
    RM.capture = null;
    try {
      var px = new Uint8Array(c.w * c.h * 4);
      gl.readPixels(0, 0, c.w, c.h, gl.RGBA, gl.UNSIGNED_BYTE, px);
      // GL rows run bottom up; the picture is opaque whatever blending left in alpha.
      var img = new ImageData(c.w, c.h), row = c.w * 4;
      for (var y = 0; y < c.h; ++y) img.data.set(px.subarray((c.h - 1 - y) * row, (c.h - y) * row), y * row);
      for (var i = 3; i < img.data.length; i += 4) img.data[i] = 255;
      var big = document.createElement('canvas');
      big.width = c.w;
      big.height = c.h;
      big.getContext('2d').putImageData(img, 0, 0);
      var out = document.createElement('canvas');
      out.width = 540;
      out.height = 960;
      var ctx = out.getContext('2d');
      ctx.imageSmoothingQuality = 'high';
      ctx.drawImage(big, 0, 0, 540, 960);
      var url = out.toDataURL('image/png');
      var bin = atob(url.slice(url.indexOf(',') + 1));
      var bytes = new Uint8Array(bin.length);
      for (var j = 0; j < bin.length; ++j) bytes[j] = bin.charCodeAt(j);
      FS.writeFile(UTF8ToString(path), bytes);
      return 1;
    } catch (e) {
      err('capture failed: ' + e);
      return 0;
    } finally {
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      gl.deleteRenderbuffer(c.color);
      gl.deleteRenderbuffer(c.depth);
      gl.deleteFramebuffer(c.fb);
    }
  },

  // Input. Events queue here from the page's listeners; records are
  // {kind, id, x, y, value, text[24]} (48 bytes).
  rm_input_start__deps: ['$RM'],
  rm_input_start: function () {
    var canvas = Module.canvas;
    function push(kind, id, x, y, value, text) {
      RM.events.push([kind, id, x, y, value, text || '']);
      RM.wake();
      if (Module.rmGesture) Module.rmGesture();
    }
    // Canvas pixels: the game maps them onto its screen as it drew it.
    function logical(e) {
      var r = canvas.getBoundingClientRect();
      return [(e.clientX - r.left) / r.width * canvas.width, (e.clientY - r.top) / r.height * canvas.height];
    }
    // Which device the player uses, for hints that name its gestures: a
    // phone's or tablet's screen first, then whatever last pointed.
    var device = -1;
    function uses(touch) {
      if (device === touch) return;
      device = touch;
      RM.events.push([10, touch, 0, 0, 0, '']);
      RM.wake();
    }
    if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) uses(1);
    var touches = 0, primary = -1;
    // The engine's buttons: 0 left, 1 right, 2 middle (the browser numbers middle 1).
    function button(e) { return e.button === 2 ? 1 : e.button === 1 ? 2 : 0; }
    canvas.addEventListener('pointerdown', function (e) {
      e.preventDefault();
      canvas.setPointerCapture(e.pointerId);
      uses(e.pointerType === 'mouse' ? 0 : 1);
      var p = logical(e);
      if (e.pointerType === 'mouse') {
        push(1, 0, p[0], p[1]);
        push(2, button(e), p[0], p[1], 1);
      } else {
        push(4, e.pointerId, p[0], p[1]);
        // Like a desktop, the first finger also moves the mouse, so taps press buttons.
        if (touches++ === 0) {
          primary = e.pointerId;
          push(1, 0, p[0], p[1]);
          push(2, 0, p[0], p[1], 1);
        }
      }
    });
    canvas.addEventListener('pointermove', function (e) {
      e.preventDefault();
      var p = logical(e);
      if (e.pointerType === 'mouse') {
        uses(0);
        push(1, 0, p[0], p[1]);
      } else {
        push(5, e.pointerId, p[0], p[1]);
        if (e.pointerId === primary) push(1, 0, p[0], p[1]);
      }
    });
    function up(e) {
      e.preventDefault();
      var p = logical(e);
      if (e.pointerType === 'mouse') {
        push(1, 0, p[0], p[1]);
        push(2, button(e), p[0], p[1], 0);
      } else {
        push(6, e.pointerId, p[0], p[1]);
        touches = Math.max(0, touches - 1);
        if (e.pointerId === primary) {
          push(1, 0, p[0], p[1]);
          push(2, 0, p[0], p[1], 0);
          primary = -1;
        }
      }
    }
    canvas.addEventListener('pointerup', up);
    canvas.addEventListener('pointercancel', up);
    canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    canvas.addEventListener('wheel', function (e) {
      e.preventDefault();
      var lines = e.deltaMode === 1 ? e.deltaY / 3 : e.deltaY / 100;
      push(3, 0, 0, 0, -lines);
    }, { passive: false });
    // The browser keeps its own shortcuts (reload, developer tools, zoom).
    function browsers(e) { return e.ctrlKey || e.metaKey || /^F\d+$/.test(e.code); }
    window.addEventListener('keydown', function (e) {
      if (browsers(e)) return;
      e.preventDefault();
      if (!e.repeat) push(7, 1, 0, 0, 0, e.code === 'BrowserBack' ? 'Escape' : e.code);
      if (e.key.length === 1) push(9, 0, 0, 0, 0, e.key);
    });
    window.addEventListener('keyup', function (e) {
      if (browsers(e)) return;
      push(7, 0, 0, 0, 0, e.code === 'BrowserBack' ? 'Escape' : e.code);
    });
  },

  rm_input_take__deps: ['$RM'],
  rm_input_take: function (buf, max) {
    var n = Math.min(max, RM.events.length);
    for (var i = 0; i < n; ++i) {
      var e = RM.events[i], b = buf + i * 48;
      HEAP32[b >> 2] = e[0];
      HEAP32[(b + 4) >> 2] = e[1];
      HEAPF32[(b + 8) >> 2] = e[2];
      HEAPF32[(b + 12) >> 2] = e[3];
      HEAPF32[(b + 16) >> 2] = e[4] || 0;
      stringToUTF8(e[5], b + 20, 24);
    }
    RM.events.splice(0, n);
    return n;
  },

  rm_now: function () {
    return performance.now() / 1000;
  },

  // Keeps the screen on with a wake lock, taken again when the page comes back.
  rm_keep_awake: function (on) {
    var rm = Module.rm;
    rm.wantAwake = !!on;
    function take() {
      if (!rm.wantAwake || rm.wakeLock || !navigator.wakeLock || document.visibilityState !== 'visible') return;
      navigator.wakeLock.request('screen').then(function (lock) {
        rm.wakeLock = lock;
        lock.addEventListener('release', function () { rm.wakeLock = null; });
        if (!rm.wantAwake) lock.release();
      }).catch(function (e) { err('wake lock refused: ' + e); });
    }
    if (!rm.awakeListener) {
      rm.awakeListener = true;
      document.addEventListener('visibilitychange', take);
    }
    if (on) take();
    else if (rm.wakeLock) rm.wakeLock.release();
  },

  rm_vibrate: function (ms) {
    if (navigator.vibrate) navigator.vibrate(ms);
  },

  rm_can_vibrate: function () {
    return typeof navigator.vibrate === 'function' ? 1 : 0;
  },

  // Shares a stored picture with the system's share sheet where the browser can
  // share files, else offers it as a download.
  rm_share__deps: ['$RM'],
  rm_share: function (path, title, text) {
    var p = UTF8ToString(path), t = UTF8ToString(title), s = UTF8ToString(text);
    var rm = Module.rm;
    var bytes;
    try {
      bytes = FS.readFile(p);
    } catch (e) {
      err('share: cannot read ' + p);
      return;
    }
    var file = new File([bytes], 'rillmark.png', { type: 'image/png' });
    function download() {
      var a = document.createElement('a');
      a.href = URL.createObjectURL(file);
      a.download = 'rillmark.png';
      document.body.appendChild(a);
      a.click();
      setTimeout(function () { URL.revokeObjectURL(a.href); a.remove(); }, 10000);
      rm.lastShare = { via: 'download', bytes: bytes.length };
      out('share: offered the picture as a download');
    }
    var data = { files: [file], title: t, text: s };
    if (navigator.canShare && navigator.share && navigator.canShare(data)) {
      navigator.share(data).then(function () {
        rm.lastShare = { via: 'share', bytes: bytes.length };
      }).catch(function (e) {
        if (e && e.name === 'AbortError') rm.lastShare = { via: 'cancelled', bytes: bytes.length };
        else download();
      });
    } else {
      download();
    }
  },

  // Storage: the data folder lives in IndexedDB (see RM.storeSync).
  rm_storage_changed__deps: ['$RM'],
  rm_storage_changed: function () {
    RM.storeChanged();
  },

  // Web Audio. Clips decode while the game loads; nothing sounds before the
  // player's first gesture, and loops asked for before it start then.
  rm_audio_start__deps: ['$RM'],
  rm_audio_start: function () {
    var rm = Module.rm;
    var A = rm.audio = { voices: {}, master: null, ctx: null, pending: [] };
    var Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) return 0;
    A.ctx = new Ctx();
    A.master = A.ctx.createGain();
    A.master.connect(A.ctx.destination);
    A.buffers = {};
    function decode(name) {
      var bytes = rm.sounds[name];
      A.ctx.decodeAudioData(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength)).then(function (b) {
        A.buffers[name] = b;
        // A loop asked for while its clip was still coming or decoding starts now.
        if (A.unlocked) A.pending = A.pending.filter(function (v) {
          if (!A.voices[v] || A.voices[v].clip !== name) return !!A.voices[v];
          A.startVoice(v);
          return false;
        });
      }).catch(function (e) { err('sound ' + name + ': cannot decode: ' + e); });
    }
    Object.keys(rm.sounds || {}).forEach(decode);
    // Sounds the page fetches after the first frame.
    rm.soundArrived = decode;
    A.unlocked = false;
    Module.rmGesture = function () {
      if (A.unlocked) return;
      A.ctx.resume().then(function () {
        if (A.unlocked) return;
        A.unlocked = true;
        // Those whose clip is not decoded yet wait for it.
        A.pending = A.pending.filter(function (v) {
          if (!A.voices[v]) return false;
          if (!A.buffers[A.voices[v].clip]) return true;
          A.startVoice(v);
          return false;
        });
      });
    };
    A.startVoice = function (id) {
      var v = A.voices[id], buffer = A.buffers[v.clip];
      if (!buffer) {
        delete A.voices[id];
        return;
      }
      var src = A.ctx.createBufferSource();
      src.buffer = buffer;
      src.loop = v.loop;
      var g = A.ctx.createGain();
      g.gain.value = v.volume;
      src.connect(g);
      g.connect(A.master);
      src.onended = function () { if (A.voices[id] && A.voices[id].src === src) delete A.voices[id]; };
      v.src = src;
      src.start();
    };
    A.next = 1;
    return 1;
  },

  rm_audio_play__deps: ['$RM'],
  rm_audio_play: function (clip, volume, loop) {
    var A = Module.rm.audio;
    if (!A || !A.ctx) return -1;
    var name = UTF8ToString(clip);
    if (!(Module.rm.sounds || {})[name] && !Module.rm.soundsComing) return -1;
    var id = A.next++;
    A.voices[id] = { clip: name, volume: volume, loop: !!loop, src: null };
    if (A.unlocked && A.buffers[name]) {
      A.startVoice(id);
    } else if (loop) {
      A.pending.push(id);  // music waits for the first gesture (or for decoding)
    } else {
      delete A.voices[id];  // a click sound before any gesture is not heard
      return id;
    }
    return id;
  },

  rm_audio_stop: function (id) {
    var A = Module.rm.audio;
    var v = A && A.voices[id];
    if (!v) return;
    delete A.voices[id];
    if (v.src) try { v.src.stop(); } catch (e) {}
  },

  rm_audio_playing: function (id) {
    var A = Module.rm.audio;
    return A && A.voices[id] ? 1 : 0;
  },

  rm_audio_volume: function (v) {
    var A = Module.rm.audio;
    if (A && A.master) A.master.gain.value = v;
  },

  // fetch with the desktop client's limits; the answer comes back through
  // rm_http_done (exported from the C++ side).
  rm_http_get__deps: ['$RM'],
  rm_http_get: function (id, url, connectMs, totalMs, maxBytes, post) {
    var u = UTF8ToString(url);
    var ctrl = new AbortController();
    var done = false;
    function finish(status, body, error) {
      if (done) return;
      done = true;
      delete Module.rm.httpAbort[id];
      clearTimeout(connectTimer);
      clearTimeout(totalTimer);
      var len = body ? body.length : 0;
      var ptr = _malloc(Math.max(1, len));
      if (len) HEAPU8.set(body, ptr);
      var e = allocateUTF8(error || '');
      _rm_http_done(id, status, ptr, len, e);
      _free(ptr);
      _free(e);
    }
    var connected = false;
    var connectTimer = setTimeout(function () {
      if (!connected) {
        ctrl.abort();
        finish(0, null, 'Connection timed out after ' + connectMs + ' milliseconds');
      }
    }, connectMs);
    var totalTimer = setTimeout(function () {
      ctrl.abort();
      finish(0, null, 'Operation timed out after ' + totalMs + ' milliseconds');
    }, totalMs);
    (Module.rm.httpAbort = Module.rm.httpAbort || {})[id] = function () {
      ctrl.abort();
      done = true;
      clearTimeout(connectTimer);
      clearTimeout(totalTimer);
    };
    var init = { signal: ctrl.signal, redirect: 'follow', credentials: 'omit', cache: 'no-store' };
    if (post) {
      // As on the desktop: a POST's headers go to the address named, never on.
      init.method = 'POST';
      init.body = post.body;
      init.headers = post.headers;
      init.redirect = 'error';
    }
    fetch(u, init).then(function (res) {
      connected = true;
      if (!/^https?:/i.test(res.url || u)) {
        ctrl.abort();
        return finish(res.status, null, 'redirected to an address that is not http or https');
      }
      var declared = Number(res.headers.get('Content-Length'));
      if (declared > maxBytes) {
        ctrl.abort();
        return finish(res.status, null, 'answer larger than ' + maxBytes + ' bytes');
      }
      var reader = res.body.getReader(), parts = [], total = 0;
      function pump() {
        return reader.read().then(function (r) {
          if (r.done) {
            var all = new Uint8Array(total), at = 0;
            parts.forEach(function (p) { all.set(p, at); at += p.length; });
            finish(res.status, all, res.status >= 400 ? 'HTTP/1.1 ' + res.status : '');
            return;
          }
          total += r.value.length;
          if (total > maxBytes) {
            ctrl.abort();
            return finish(res.status, null, 'answer larger than ' + maxBytes + ' bytes');
          }
          parts.push(r.value);
          return pump();
        });
      }
      return pump();
    }).catch(function (e) {
      finish(0, null, "Couldn't connect to server: " + (e && e.message ? e.message : e));
    });
  },

  rm_http_post__deps: ['rm_http_get'],
  rm_http_post: function (id, url, body, bodyLength, headers, connectMs, totalMs, maxBytes) {
    var h = {};
    UTF8ToString(headers).split('\n').forEach(function (line) {
      var at = line.indexOf(':');
      if (at > 0) h[line.slice(0, at).trim()] = line.slice(at + 1).trim();
    });
    var bytes = HEAPU8.slice(body, body + bodyLength);
    _rm_http_get(id, url, connectMs, totalMs, maxBytes, { body: bytes, headers: h });
  },

  rm_http_abort: function (id) {
    var a = Module.rm.httpAbort && Module.rm.httpAbort[id];
    if (a) {
      a();
      delete Module.rm.httpAbort[id];
    }
  },

  // An absolute http or https address with a host where one belongs
  // ("http:///x" has none, though URL() would repair it).
  rm_is_web_address: function (text) {
    var s = UTF8ToString(text);
    if (!/^https?:\/\//i.test(s) || /[\x00-\x20\x7f]/.test(s)) return 0;
    var rest = s.slice(s.indexOf('//') + 2);
    if (!rest.length || '/?#'.indexOf(rest[0]) >= 0) return 0;
    try {
      return new URL(s).hostname ? 1 : 0;
    } catch (e) {
      return 0;
    }
  },
});
