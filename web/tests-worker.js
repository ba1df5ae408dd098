// The unit tests' worker (web/tests.html): one run of sundown_tests with the page's arguments,
// every output line and the exit status posted to the page.
'use strict';
importScripts('sundown_tests.js');
const post = (line) => postMessage({line});
SundownTests({
  arguments: new URLSearchParams(self.location.search).getAll('arg'),
  print: post,
  printErr: post,
  onExit: (status) => postMessage({exit: status}),
  onAbort: (what) => {
    post('tests: aborted: ' + what);
    postMessage({exit: -1});
  },
}).catch((err) => {
  post('tests: ' + err);
  postMessage({exit: -1});
});
