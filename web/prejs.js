// Runs before the game starts: the data folder /data is the browser's storage (IndexedDB),
// loaded before main; the page's state the game asks about each frame.
Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('tillbrook-data');
  FS.syncfs(true, function(error) {
    if (error) console.error('tillbrook: the saved data could not be read: ' + error);
    removeRunDependency('tillbrook-data');
  });
});

// One copy to the browser's storage at a time; a write during one is copied after it. A copy
// lists the folder first and reads the files a moment later: a file SQLite deleted between
// (a journal, the WAL at a checkpoint) fails it, and it is simply run again.
(function() {
  let running = false, again = false, failures = 0;
  function persist() {
    if (running) { again = true; return; }
    running = true;
    FS.syncfs(false, function(error) {
      running = false;
      if (error) {
        // Given up after a run of failures (storage full, say) until the next write.
        if (++failures === 20) console.error('tillbrook: the data could not be saved: ' + error);
        if (failures < 20) again = true;
      } else {
        failures = 0;
        Module.tillbrookPersisted = (Module.tillbrookPersisted || 0) + 1;
      }
      if (again) { again = false; persist(); }
    });
  }
  Module.tillbrookPersist = persist;
  // No copy running or waiting: every commit so far is in the browser's storage.
  Module.tillbrookPersistIdle = function() { return !running && !again; };
})();
