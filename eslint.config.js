// ESLint's configuration for the project's JavaScript; scripts/lint runs it.
// The page's files are plain scripts, not modules: page/assemble.py joins module.js,
// words.js, page.js and home.js into the page's one script, and module.js and worker.js
// into the worker's; service-worker.js is a script of its own, served beside the page.
// Each file says what it takes from the others of its script in a
// /* global */ comment and what it gives them in an /* exported */ one, so that an
// undefined or unused name is found file by file.
"use strict";

const js = require("@eslint/js");
const globals = require("globals");

// module.js runs in the page and in the worker alike: only what both have.
const pageAndWorker = Object.fromEntries(Object.entries(globals.browser).filter(([name]) => name in globals.worker));

module.exports = [
  js.configs.recommended,
  {
    rules: {
      // A top-level name that nothing uses is as dead as a local one.
      "no-unused-vars": ["error", { vars: "all" }],
    },
    linterOptions: {
      reportUnusedDisableDirectives: "error",
    },
  },
  {
    files: ["page/ui/*.js"],
    languageOptions: { sourceType: "script" },
  },
  {
    files: ["page/ui/page.js", "page/ui/words.js", "page/ui/home.js"],
    languageOptions: { globals: globals.browser },
  },
  {
    files: ["page/ui/worker.js"],
    languageOptions: { globals: globals.worker },
  },
  {
    files: ["page/ui/service-worker.js"],
    languageOptions: { globals: globals.serviceworker },
  },
  {
    files: ["page/ui/module.js"],
    languageOptions: { globals: pageAndWorker },
  },
  {
    files: ["eslint.config.js"],
    languageOptions: { sourceType: "commonjs", globals: globals.node },
  },
];
