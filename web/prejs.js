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

// One copy to the browser's storage at a time; a write during one is copied after it.
(function() {
  let running = false, again = false;
  function persist() {
    if (running) { again = true; return; }
    running = true;
    FS.syncfs(false, function(error) {
      running = false;
      if (error) console.error('tillbrook: the data could not be saved: ' + error);
      Module.tillbrookPersisted = (Module.tillbrookPersisted || 0) + 1;
      if (again) { again = false; persist(); }
    });
  }
  Module.tillbrookPersist = persist;
})();
