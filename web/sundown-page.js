// Starts one of our programs built for the browser (the game, the harness, a test program) in this
// page, with what a desktop run gets from its machine: the command line, the data directory kept
// across visits, stdout and stderr, and the files a run leaves behind.
//
//   SundownPage.start(Sundown, {args: [...], canvas: element});
//
// The data directory ($HOME/.local/share/sundown in the page's file system, the same path a desktop
// run uses) lives in IndexedDB: it is read in before main() starts, and the program copies it back
// after each save (src/platform/web/PlatformDrivers.cpp). Everything else is in memory for this
// visit. `files` ({path: text}) are written into the file system before main() (an input script,
// content for --content); paths are from /, which is also the run's working directory.
//
// A test or a page script reads the run through window.sundownRun: `output` (every line; `stdout`
// and `stderr` hold each stream's own), `status` (the exit status once it ended), `done`, `files`
// (what the run wrote under /out, read at exit) and `stop()`, which ends the run after the current
// frame as SIGTERM does natively (the dump is still written).
'use strict';

const SundownPage = (() => {
  const dataDir = '/home/web_user/.local/share/sundown';

  // Arguments from the address: ?arg=--headless&arg=--seconds&arg=4
  function queryArgs() {
    return new URLSearchParams(window.location.search).getAll('arg');
  }

  function readOut(fs, dir, files) {
    let names = [];
    try {
      names = fs.readdir(dir);
    } catch (e) {
      return;
    }
    for (const name of names) {
      if (name === '.' || name === '..') continue;
      const path = dir + '/' + name;
      if (fs.isDir(fs.stat(path).mode)) readOut(fs, path, files);
      else files[path] = fs.readFile(path);
    }
  }

  function start(factory, options = {}) {
    const run = {
      output: [],
      stdout: [],
      stderr: [],
      status: null,
      done: false,
      files: {},
      module: null,
      error: null,
      stop() {
        if (run.module) run.module.sundownStopRequested = true;
      },
      // A file under /out as text, or as base64 for binary files (PNG).
      text(path) {
        const bytes = run.files[path];
        return bytes ? new TextDecoder().decode(bytes) : null;
      },
      base64(path) {
        const bytes = run.files[path];
        if (!bytes) return null;
        let s = '';
        for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return btoa(s);
      },
    };
    window.sundownRun = run;
    const line = (stream) => (text) => {
      run.output.push(text);
      (stream === 'err' ? run.stderr : run.stdout).push(text);
      if (options.onLine) options.onLine(text, stream);
      (stream === 'err' ? console.warn : console.log)(text);
    };
    const finished = (status) => {
      if (run.done) return;
      try {
        readOut(run.module.FS, '/out', run.files);
      } catch (e) {
        // the module never got as far as its file system
      }
      run.status = status;
      run.done = true;
      if (options.onExit) options.onExit(status);
    };
    const config = {
      arguments: options.args || queryArgs(),
      canvas: options.canvas || null,
      print: line('out'),
      printErr: line('err'),
      preRun: [
        (m) => {
          run.module = m;
          m.FS.mkdirTree('/out');
          for (const [path, text] of Object.entries(options.files || {})) {
            const full = '/' + path.replace(/^\/+/, '');
            m.FS.mkdirTree(full.substring(0, full.lastIndexOf('/')) || '/');
            m.FS.writeFile(full, text);
          }
          if (options.persistent === false) return;
          m.FS.mkdirTree(dataDir);
          m.FS.mount(m.FS.filesystems.IDBFS, {}, dataDir);
          m.addRunDependency('sundown-data');
          m.FS.syncfs(true, (err) => {
            if (err) line('err')('sundown: the saved data could not be read (' + err + '); starting without it');
            m.removeRunDependency('sundown-data');
          });
        },
      ],
      onExit: finished,
      onAbort: (what) => {
        run.error = String(what);
        finished(-1);
      },
    };
    if (options.locateFile) config.locateFile = options.locateFile;
    factory(config).then(
      (m) => {
        run.module = m;
      },
      (err) => {
        run.error = String(err);
        finished(-1);
      },
    );
    return run;
  }

  return {start, queryArgs, dataDir};
})();
