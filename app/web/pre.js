// Runs before the game's main: mounts the save folder on IndexedDB and fills it from there. (The sound
// starts on the first touch through SDL's own autoResumeAudioContext.)
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('demolition-saves');
  FS.syncfs(true, function (error) {
    if (error) {
      err('Reading the saves from the browser storage failed (' + error + '); the game starts without them');
    }
    removeRunDependency('demolition-saves');
  });
});
