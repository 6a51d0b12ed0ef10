// WebAssembly's C++ library has no floating to_chars: there the reals of the drawing and of the
// window are formatted through the C library. Both builds format the same series of doubles
// (ties, every exponent, drawing-sized values), and must agree on every byte.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { kBuild } from './page_fixture.js';

const kCount = '200000';

test('the WebAssembly build formats reals as the native one does', () => {
  const native = execFileSync(path.join(kBuild, 'tests/format_table'), [kCount], { maxBuffer: 1 << 28 })
    .toString().split('\n');
  const web = execFileSync(process.execPath,
    ['--no-experimental-fetch', path.join(kBuild, 'web-wasm/web/format_table.js'), kCount],
    { maxBuffer: 1 << 28 }).toString().split('\n');
  assert.equal(web.length, native.length);
  const differing = native.findIndex((line, k) => line !== web[k]);
  assert.equal(differing, -1, `value ${differing}: native ${native[differing]}, WebAssembly ${web[differing]}`);
});
