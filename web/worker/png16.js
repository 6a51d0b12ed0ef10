// 16-bit PNGs: the browser only inflates their image data, and the core decodes the rows and
// reduces the samples by the rule every front end shares (each browser's own decoder reduces
// them its own way).

/// Inflates the compressed image data at `places` ([at, size] pairs of the file) into the core;
/// returns the core's answer: the picture's size, or a failure. Read to the end of the
/// stream, so that a damaged check sum or bytes after the stream are refused as elsewhere.
export async function openPng16(relief, file, places) {
  const compressed = new Blob(places.map(([at, size]) => file.slice(at, at + size)));
  const reader = compressed.stream().pipeThrough(new DecompressionStream('deflate')).getReader();
  let sound = true;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (!relief.takePng16(value)) {
        reader.cancel().catch(() => {});
        break;
      }
    }
  } catch {
    sound = false;
  }
  return relief.finishPng16(sound);
}
