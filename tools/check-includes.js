// Fails when a folder of src/ includes from a folder that comes after it in VEXA_FOLDERS of CMakeLists.txt,
// or from one that is not listed there. A folder may include from itself and from those before it.
'use strict';

const fs = require('node:fs');
const path = require('node:path');

const root = path.join(__dirname, '..');
const source = path.join(root, 'src');

function listedFolders() {
  const text = fs.readFileSync(path.join(root, 'CMakeLists.txt'), 'utf8');
  const list = /set\(VEXA_FOLDERS([^)]*)\)/.exec(text);
  if (!list) throw new Error('CMakeLists.txt sets no VEXA_FOLDERS');
  return list[1].split(/\s+/).filter(Boolean);
}

function* filesBelow(folder) {
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    const file = path.join(folder, entry.name);
    if (entry.isDirectory()) yield* filesBelow(file);
    else if (/\.(h|cpp)$/.test(entry.name)) yield file;
  }
}

// The listed folder that holds `file`, a path relative to src/: the longest listed prefix.
const owner = (folders, file) =>
  folders.filter((folder) => file.startsWith(`${folder}/`)).sort((a, b) => b.length - a.length)[0];

const folders = listedFolders();
const problems = [];
for (const file of filesBelow(source)) {
  const relative = path.relative(source, file);
  const from = owner(folders, relative);
  if (from === undefined) {
    problems.push(`${relative}: in no folder of VEXA_FOLDERS`);
    continue;
  }
  const lines = fs.readFileSync(file, 'utf8').split('\n');
  lines.forEach((line, index) => {
    const include = /^\s*#\s*include\s+"([^"]+)"/.exec(line);
    if (!include) return;
    const to = owner(folders, include[1]);
    if (to === undefined) {
      // A file beside this one, or a generated table of data/.
      const beside = path.join(path.dirname(file), include[1]);
      if (fs.existsSync(beside) || fs.existsSync(path.join(root, 'data', include[1]))) return;
      problems.push(`${relative}:${index + 1}: "${include[1]}" is in no folder of VEXA_FOLDERS`);
    } else if (folders.indexOf(to) > folders.indexOf(from)) {
      problems.push(`${relative}:${index + 1}: ${from} includes "${include[1]}" of ${to}, which comes after it`);
    }
  });
}

if (problems.length > 0) {
  console.error(problems.join('\n'));
  process.exit(1);
}
