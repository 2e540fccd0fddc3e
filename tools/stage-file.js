// Copies a file that another package supplies into the build folder.
//
// Usage: node stage-file.js SOURCE DESTINATION [SHA256]
//
// SOURCE is an absolute path, or a file of an npm dependency as `require` would name it. A ".gz" file is
// unpacked, and the digest is that of the unpacked bytes.
'use strict';

const { createHash } = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { gunzipSync } = require('node:zlib');

function stage(source, destination, expectedDigest) {
  const stored = fs.readFileSync(require.resolve(source));
  const bytes = source.endsWith('.gz') ? gunzipSync(stored) : stored;
  const digest = createHash('sha256').update(bytes).digest('hex');
  if (expectedDigest && digest !== expectedDigest) {
    throw new Error(`${source} has the SHA-256 sum ${digest}, not ${expectedDigest}`);
  }
  fs.mkdirSync(path.dirname(destination), { recursive: true });
  fs.writeFileSync(destination, bytes);
}

try {
  stage(...process.argv.slice(2));
} catch (error) {
  const missing = error.code === 'MODULE_NOT_FOUND';
  console.error(missing ? `${process.argv[2]} is missing; tools/setup.sh installs it.` : error.message);
  process.exitCode = 1;
}
