// Runs the page's module under node for the tests: loads it with the map and
// game files' bytes, then answers each line of standard input,
// "reach START UNIT FORCE EVASIVE DEPLETED FORTS ARMIES ICONS" or
// "route FROM TO UNIT FORCE EVASIVE DEPLETED FORTS ARMIES ICONS" with a line
// of the call's answer followed by the output buffer's numbers, and
// "draw LEFT TOP ICONS" with the FNV-1a hash of the screen's rows 16 to 479
// (the map window below the menu bar) and how many of their pixels are not
// black, and "atlas ICONS GAMEFILE" with the same of the whole map's picture
// drawn for another game file's records.
//
//   node page_module.mjs MODULE.wasm Map.Dat GAMEFILE < cases
import fs from 'node:fs';

const [modulePath, mapPath, gamePath] = process.argv.slice(2);
const { instance } = await WebAssembly.instantiate(fs.readFileSync(modulePath), {});
const m = instance.exports;
m._initialize();
const put = (pointer, bytes, size) => {
  new Uint8Array(m.memory.buffer, pointer, size).set(bytes.subarray(0, size));
};
put(m.vh_map_buffer(), fs.readFileSync(mapPath), 1716 * 14);
put(m.vh_hex_buffer(), fs.readFileSync(gamePath), 1716 * 42);
m.vh_load();

// The FNV-1a hash of the pixels and how many are not black.
const fnv = (pixels) => {
  let hash = 0x811c9dc5;
  let lit = 0;
  for (const p of pixels) {
    hash = Math.imul(hash ^ p, 0x01000193) >>> 0;
    if (p !== 0) lit += 1;
  }
  return `${hash} ${lit}`;
};
const lines = fs.readFileSync(0, 'utf8').split('\n').filter((l) => l.trim() !== '');
for (const line of lines) {
  const [call, ...numbers] = line.trim().split(/\s+/);
  const args = numbers.map(Number);
  if (call === 'atlas') {
    put(m.vh_atlas_hex_buffer(), fs.readFileSync(numbers[1]), 1716 * 42);
    const picture = m.vh_draw_atlas(Number(numbers[0]));
    console.log(fnv(new Uint8Array(m.memory.buffer, picture, m.vh_atlas_width() * m.vh_atlas_height())));
    continue;
  }
  if (call === 'draw') {
    // The call may grow the memory: its buffer is taken after it.
    const screen = m.vh_draw_window(...args);
    console.log(fnv(new Uint8Array(m.memory.buffer, screen, 640 * 480).subarray(16 * 640)));
    continue;
  }
  const answer = call === 'reach' ? m.vh_reach(...args) : m.vh_route(...args);
  const out = new Int32Array(m.memory.buffer, m.vh_output(), m.vh_output_length());
  console.log([answer, ...out].join(' '));
}
