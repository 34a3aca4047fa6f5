// Runs before the game's main: mounts the save folder on IndexedDB and fills it from there, and lets the
// sound start on the first touch (browsers keep an audio context suspended until the player interacts).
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

(function () {
  if (typeof document === 'undefined') {
    return;
  }
  function resumeSound() {
    var sdl = Module['SDL2'];
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') {
      sdl.audioContext.resume();
    }
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'running') {
      ['touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function (name) {
        document.removeEventListener(name, resumeSound, true);
      });
    }
  }
  ['touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function (name) {
    document.addEventListener(name, resumeSound, true);
  });
})();
