// Pictures made for the tests: 24-bit BMP files of gradients with noise, so that the colour
// sum changes at almost every pixel as in a photo.
import fs from 'node:fs';

/// Writes a `width` x `height` 24-bit BMP to `file`.
export function writePhotoBmp(file, width, height) {
  const row = Math.ceil((width * 3) / 4) * 4;
  const bytes = Buffer.alloc(54 + row * height);
  bytes.write('BM', 0, 'latin1');
  bytes.writeUInt32LE(bytes.length, 2);
  bytes.writeUInt32LE(54, 10);
  bytes.writeUInt32LE(40, 14);
  bytes.writeInt32LE(width, 18);
  bytes.writeInt32LE(height, 22);
  bytes.writeUInt16LE(1, 26);
  bytes.writeUInt16LE(24, 28);
  bytes.writeUInt32LE(row * height, 34);
  let noise = 12345;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      noise = (noise * 1103515245 + 12345) & 0x7fffffff;
      const at = 54 + y * row + x * 3;
      bytes[at] = (x * 255 / width + (noise & 15)) & 255;
      bytes[at + 1] = (y * 255 / height + ((noise >> 4) & 15)) & 255;
      bytes[at + 2] = ((x + y) * 127 / (width + height) + ((noise >> 8) & 31)) & 255;
    }
  }
  fs.writeFileSync(file, bytes);
}
