// Pictures the core does not read itself, decoded by the browser as the command line's readers
// decode them: no colour management and no premultiplied alpha, so a PNG gives the same bytes.
// Browsers turn a picture by its EXIF orientation, each by its own rules for which formats and
// entries count: they are given the file with every orientation entry saying "as stored", and
// the core turns the pixels as every front end does.

/// Whether `file` starts as a PNG, JPEG, GIF, WebP or TIFF file does: one the browser fails to
/// decode then has corrupt data rather than being no picture at all.
export async function isKnownPictureFormat(file) {
  const head = new Uint8Array(await file.slice(0, 12).arrayBuffer());
  const text = String.fromCharCode(...head);
  return text.startsWith('\x89PNG') || text.startsWith('\xff\xd8\xff') || text.startsWith('GIF8') ||
    (text.startsWith('RIFF') && text.slice(8, 12) === 'WEBP') || text.startsWith('II*\0') || text.startsWith('MM\0*');
}

/// The picture's red, green, blue and alpha bytes as stored, row after row from the top;
/// `unturning` are the core's patches ({at, bytes}) that keep the browser from turning it.
/// Throws when the browser cannot decode it.
export async function decodeWithBrowser(file, unturning = []) {
  const bitmap = await createImageBitmap(patched(file, unturning), {
    colorSpaceConversion: 'none',
    premultiplyAlpha: 'none',
  });
  try {
    return { width: bitmap.width, height: bitmap.height, rgba: readBitmap(bitmap) };
  } finally {
    bitmap.close();
  }
}

/// The file with the patches' bytes in place of its own, the rest left where it lies.
function patched(file, patches) {
  const pieces = [];
  let at = 0;
  for (const patch of [...patches].sort((a, b) => a.at - b.at)) {
    pieces.push(file.slice(at, patch.at), patch.bytes);
    at = patch.at + patch.bytes.length;
  }
  pieces.push(file.slice(at));
  return new Blob(pieces, { type: file.type });
}

/// A 2D canvas keeps its pixels premultiplied, which rounds partly transparent colours: they
/// are read back through WebGL, which keeps them as decoded.
function readBitmap(bitmap) {
  const canvas = new OffscreenCanvas(1, 1);
  const gl = canvas.getContext('webgl2', { premultipliedAlpha: false });
  if (!gl || bitmap.width > gl.getParameter(gl.MAX_TEXTURE_SIZE) ||
      bitmap.height > gl.getParameter(gl.MAX_TEXTURE_SIZE)) {
    return readThroughCanvas(bitmap);
  }
  const texture = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, texture);
  gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
  gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
  gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, gl.RGBA, gl.UNSIGNED_BYTE, bitmap);
  const framebuffer = gl.createFramebuffer();
  gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
  gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
  const rgba = new Uint8Array(bitmap.width * bitmap.height * 4);
  gl.readPixels(0, 0, bitmap.width, bitmap.height, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
  gl.deleteFramebuffer(framebuffer);
  gl.deleteTexture(texture);
  gl.getExtension('WEBGL_lose_context')?.loseContext();
  return rgba;
}

function readThroughCanvas(bitmap) {
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const context = canvas.getContext('2d');
  context.drawImage(bitmap, 0, 0);
  return new Uint8Array(context.getImageData(0, 0, bitmap.width, bitmap.height).data.buffer);
}
