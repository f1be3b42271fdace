// The page's side of the web backends, linked into the game with --js-library. Every
// function runs on the page's main thread (where the game's frames run).
mergeInto(LibraryManager.library, {
  // ---- Device::OpenURL: the game has checked it is a web or store address ----
  tillbrook_open_url__proxy: 'sync',
  tillbrook_open_url: function(urlPtr) {
    window.open(UTF8ToString(urlPtr), '_blank', 'noopener');
  },
  // ---- HTTP through fetch (platform/net/FetchHttpClient.cpp) ----
  $tillbrookFetches: {next: 1, live: {}},
  tillbrook_fetch_start__deps: ['$tillbrookFetches'],
  tillbrook_fetch_start__proxy: 'sync',
  tillbrook_fetch_start: function(urlPtr, maxBytes, timeoutMs) {
    const url = UTF8ToString(urlPtr);
    const id = tillbrookFetches.next++;
    const t = {ended: false, outcome: 1, status: 0, body: null, error: '', controller: new AbortController()};
    tillbrookFetches.live[id] = t;
    let timedOut = false, overflow = false;
    const timer = setTimeout(() => { timedOut = true; t.controller.abort(); }, timeoutMs);
    (async () => {
      try {
        const response = await fetch(url, {signal: t.controller.signal, cache: 'no-store', redirect: 'follow'});
        t.status = response.status;
        const declared = Number(response.headers.get('Content-Length'));
        if (declared > maxBytes) { overflow = true; t.controller.abort(); throw new Error('too large'); }
        const reader = response.body.getReader();
        const chunks = [];
        let total = 0;
        for (;;) {
          const {done, value} = await reader.read();
          if (done) break;
          total += value.length;
          if (total > maxBytes) { overflow = true; t.controller.abort(); throw new Error('too large'); }
          chunks.push(value);
        }
        const body = new Uint8Array(total);
        let at = 0;
        for (const c of chunks) { body.set(c, at); at += c.length; }
        t.body = body;
        t.outcome = 0;
      } catch (e) {
        t.outcome = overflow ? 2 : timedOut ? 3 : 1;
        t.error = String(e && e.message || e);
      } finally {
        clearTimeout(timer);
        t.ended = true;
      }
    })();
    return id;
  },
  tillbrook_fetch_state__deps: ['$tillbrookFetches'],
  tillbrook_fetch_state__proxy: 'sync',
  tillbrook_fetch_state: function(id) {
    const t = tillbrookFetches.live[id];
    return t && t.ended ? 1 : 0;
  },
  tillbrook_fetch_outcome__deps: ['$tillbrookFetches'],
  tillbrook_fetch_outcome__proxy: 'sync',
  tillbrook_fetch_outcome: function(id, statusPtr, bytesPtr) {
    const t = tillbrookFetches.live[id];
    HEAP32[statusPtr >> 2] = t.status;
    HEAPF64[bytesPtr >> 3] = t.body ? t.body.length : 0;
    return t.outcome;
  },
  tillbrook_fetch_body__deps: ['$tillbrookFetches'],
  tillbrook_fetch_body__proxy: 'sync',
  tillbrook_fetch_body: function(id, out) {
    HEAPU8.set(tillbrookFetches.live[id].body, out);
  },
  tillbrook_fetch_error__deps: ['$tillbrookFetches'],
  tillbrook_fetch_error__proxy: 'sync',
  tillbrook_fetch_error: function(id, out, capacity) {
    stringToUTF8(tillbrookFetches.live[id].error, out, capacity);
  },
  tillbrook_fetch_drop__deps: ['$tillbrookFetches'],
  tillbrook_fetch_drop__proxy: 'sync',
  tillbrook_fetch_drop: function(id) {
    const t = tillbrookFetches.live[id];
    if (t && !t.ended) t.controller.abort();
    delete tillbrookFetches.live[id];
  },

  // ---- The data folder in the browser's storage (platform/prefs/WebStoreSync.cpp) ----
  tillbrook_store_written__proxy: 'sync',
  tillbrook_store_written: function() {
    Module.tillbrookPersist();
  },

  // ---- The page's life (app/WebMain.cpp, platform/window/WebWindow.cpp) ----
  // SDL2's audio code (built from source, not emscripten's port, which would list them)
  // calls these two from its inline JS: pulled in here, by a function the game always links.
  tillbrook_page_hidden__deps: ['$autoResumeAudioContext', '$dynCall'],
  tillbrook_page_hidden__proxy: 'sync',
  tillbrook_page_hidden: function() {
    return document.visibilityState === 'hidden' ? 1 : 0;
  },
  tillbrook_take_back__proxy: 'sync',
  tillbrook_take_back: function() {
    const pressed = Module.tillbrookBackPressed || 0;
    Module.tillbrookBackPressed = 0;
    return pressed;
  },
  tillbrook_web_keep_awake__proxy: 'sync',
  tillbrook_web_keep_awake: function(on) {
    Module.tillbrookKeepAwake(!!on);
  },
  tillbrook_frame_drawn__proxy: 'sync',
  tillbrook_frame_drawn: function(step) {
    Module.tillbrookFrameDrawn(step);
  },
  tillbrook_game_over__proxy: 'sync',
  tillbrook_game_over: function(code) {
    Module.tillbrookGameOver(code);
  },
});
