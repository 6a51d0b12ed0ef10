// The relief as the export would shape it, drawn with WebGL 2 from the grid the worker reduced
// from the picture: drag to turn and tilt, wheel to zoom, double-click for the three-quarter
// view again. The same geometry, colours and light as the window's view. A browser without
// WebGL 2 gets the window's own frames, drawn by the core's renderer in the picture's worker.

const kDefaultAngles = { azimuth: 30, elevation: 40, zoom: 1 };
const kDegreesPerPixel = 0.4;
const kMinZoom = 0.25;
const kMaxZoom = 40;
// Profiles drawn closer than this many pixels run together into a grey smear.
const kMinProfileSpacing = 4;
const kWhiteSum = 765;

const kBackground = [52, 56, 64];
const kMaterial = [228, 206, 166];
const kPaper = [232, 232, 226];
const kProfileInk = [150, 24, 12];
const kPointInk = [20, 20, 24];

const kVertexShader = `#version 300 es
in vec3 position;
in float shade;
uniform vec3 center;
uniform vec4 turn;        // cos and sin of the azimuth, then of the elevation
uniform vec2 pixelsPerUnit;  // over half the view's width and height
uniform float radius;
uniform float pointSize;
out float lit;
void main() {
  vec3 d = position - center;
  float across = turn.x * d.x - turn.y * d.y;
  float away = turn.y * d.x + turn.x * d.y;
  float up = turn.w * away + turn.z * d.z;
  float near = -turn.z * away + turn.w * d.z;
  gl_Position = vec4(across * pixelsPerUnit.x, up * pixelsPerUnit.y, -near / (radius * 1.5), 1.0);
  gl_PointSize = pointSize;
  lit = shade;
}`;

const kFragmentShader = `#version 300 es
precision mediump float;
in float lit;
uniform vec3 color;
out vec4 fragment;
void main() { fragment = vec4(clamp(color * lit, 0.0, 255.0) / 255.0, 1.0); }`;

export class ReliefView {
  /// `onFrame` hears the profiles' figures after each frame; `renderInWorker(angles, width,
  /// height)` draws a frame where WebGL 2 is missing.
  constructor(canvas, onFrame, renderInWorker) {
    this.canvas = canvas;
    this.onFrame = onFrame;
    this.renderInWorker = renderInWorker;
    this.angles = { ...kDefaultAngles };
    this.grid = null;
    this.view = null;
    this.figures = { profiles: 0, profileEvery: 1, lastProfile: 0 };
    // No multisampling: without a GPU it would quadruple the cost of every frame. The frame is kept
    // for the height preview to read.
    this.gl = canvas.getContext('webgl2', { antialias: false, preserveDrawingBuffer: true });
    if (this.gl) this.setUpGl();
    else this.context = canvas.getContext('2d');
    this.listen();
    new ResizeObserver(() => this.requestFrame()).observe(canvas);
  }

  setUpGl() {
    const gl = this.gl;
    const compile = (type, source) => {
      const shader = gl.createShader(type);
      gl.shaderSource(shader, source);
      gl.compileShader(shader);
      return shader;
    };
    const program = gl.createProgram();
    gl.attachShader(program, compile(gl.VERTEX_SHADER, kVertexShader));
    gl.attachShader(program, compile(gl.FRAGMENT_SHADER, kFragmentShader));
    gl.linkProgram(program);
    this.program = program;
    this.uniforms = {};
    for (const name of ['center', 'turn', 'pixelsPerUnit', 'radius', 'pointSize', 'color'])
      this.uniforms[name] = gl.getUniformLocation(program, name);
    this.attributes = {
      position: gl.getAttribLocation(program, 'position'),
      shade: gl.getAttribLocation(program, 'shade'),
    };
    this.buffers = {
      surface: gl.createBuffer(), surfaceShade: gl.createBuffer(), surfaceIndex: gl.createBuffer(),
      lines: gl.createBuffer(), points: gl.createBuffer(), base: gl.createBuffer(), baseShade: gl.createBuffer(),
    };
  }

  listen() {
    let from = null;
    this.canvas.addEventListener('pointerdown', (event) => {
      from = { x: event.clientX, y: event.clientY };
      this.canvas.setPointerCapture(event.pointerId);
      this.canvas.style.cursor = 'grabbing';
    });
    this.canvas.addEventListener('pointerup', () => {
      from = null;
      this.canvas.style.cursor = '';
    });
    this.canvas.addEventListener('pointermove', (event) => {
      if (!from || !(event.buttons & 1)) return;
      const moved = { x: event.clientX - from.x, y: event.clientY - from.y };
      from = { x: event.clientX, y: event.clientY };
      // The relief follows the hand: dragging right turns it right, dragging down tips its
      // far edge towards the viewer.
      this.setAngles({
        ...this.angles,
        azimuth: (this.angles.azimuth - moved.x * kDegreesPerPixel) % 360,
        elevation: this.angles.elevation + moved.y * kDegreesPerPixel,
      });
    });
    this.canvas.addEventListener('dblclick', () => this.setAngles({ ...kDefaultAngles }));
    this.canvas.addEventListener('wheel', (event) => {
      event.preventDefault();
      this.setAngles({ ...this.angles, zoom: this.angles.zoom * Math.pow(1.15, -event.deltaY / 100) });
    }, { passive: false });
  }

  setAngles(angles) {
    this.angles = {
      azimuth: angles.azimuth,
      elevation: Math.min(90, Math.max(0, angles.elevation)),
      zoom: Math.min(kMaxZoom, Math.max(kMinZoom, angles.zoom)),
    };
    this.requestFrame();
  }

  /// The grid to draw from now on (null: nothing).
  setGrid(grid) {
    this.grid = grid;
    this.indices = null;
    this.view = null;
    this.requestFrame();
  }

  /// Draws with these settings: the mode, and the numbers the worker converted as the export
  /// converts them.
  show(mode, view) {
    this.mode = mode;
    this.view = view;
    this.surface = null;
    this.requestFrame();
  }

  requestFrame() {
    if (this.frameRequested) return;
    this.frameRequested = true;
    requestAnimationFrame(() => {
      this.frameRequested = false;
      this.draw();
    });
  }

  /// The screen pixel's colour at a point of the canvas, as red, green and blue.
  colorAt(x, y) {
    const gl = this.gl;
    const ratio = this.canvas.width / this.canvas.clientWidth;
    if (!gl) {
      const [r, g, b] = this.context.getImageData(Math.floor(x * ratio), Math.floor(y * ratio), 1, 1).data;
      return { r, g, b };
    }
    const pixel = new Uint8Array(4);
    gl.readPixels(Math.floor(x * ratio), this.canvas.height - 1 - Math.floor(y * ratio), 1, 1,
      gl.RGBA, gl.UNSIGNED_BYTE, pixel);
    return { r: pixel[0], g: pixel[1], b: pixel[2] };
  }

  /// The grid's nodes and the block each reads (-1: white). One per block at the middle of its
  /// pixels, then one more column and row at the picture's width and height, which read white
  /// like the export's extra ones; in the true geometry, one at each block's top-left pixel
  /// corner and one at the picture's far edges, each reading the pixel beside it.
  nodes() {
    const { grid, view } = this;
    const xs = [], ys = [], blockX = [], blockY = [];
    if (view.scaleCount !== undefined) {
      const corner = (index, pixels) => Math.min(index * grid.block, pixels);
      for (let i = 0; i <= grid.columns; ++i) {
        xs.push(corner(i, grid.pictureWidth) * view.scaleCount / 10000);
        blockX.push(Math.min(i, grid.columns - 1));
      }
      for (let j = 0; j <= grid.rows; ++j) {
        ys.push((grid.pictureHeight - corner(j, grid.pictureHeight)) * view.scaleCount / 10000);
        blockY.push(Math.min(j, grid.rows - 1));
      }
      return { xs, ys, blockX, blockY };
    }
    const middle = (index, pixels) =>
      (index * grid.block + Math.min((index + 1) * grid.block, pixels) - 1) / 2;
    for (let i = 0; i <= grid.columns; ++i) {
      xs.push(view.scale * (i < grid.columns ? middle(i, grid.pictureWidth) : grid.pictureWidth));
      blockX.push(i < grid.columns ? i : -1);
    }
    for (let j = 0; j <= grid.rows; ++j) {
      ys.push(grid.pictureHeight - view.scale * (j < grid.rows ? middle(j, grid.pictureHeight) : grid.pictureHeight));
      blockY.push(j < grid.rows ? j : -1);
    }
    return { xs, ys, blockX, blockY };
  }

  /// The colour sum of `sums` (one per block) that node (i, j) reads.
  nodeSum(sums, nodes, i, j) {
    const bx = nodes.blockX[i], by = nodes.blockY[j];
    return bx < 0 || by < 0 ? kWhiteSum : sums[by * this.grid.columns + bx];
  }

  /// The export's profiles, every `every`-th of them, each with where it lies across the relief
  /// and the pixel row it follows (the core's runs of rows; -1 beyond the picture): walked as
  /// the export walks them, so that y carries the same rounding; in the true geometry, at exact
  /// multiples of the step. Returns how many there are and how far below the top edge the last
  /// lies.
  walkProfiles(every, visit) {
    const { grid, view } = this;
    const firsts = view.profileRunFirsts, rows = view.profileRunRows;
    let run = 0;
    const rowOf = (k) => {
      while (run + 1 < firsts.length && firsts[run + 1] <= k) ++run;
      return rows[run];
    };
    if (view.profileCount !== undefined) {
      for (let k = 0; k < view.profileCount; k += every)
        visit((view.profileTop - k * view.profileStep) / 10000, rowOf(k));
      const count = view.profileCount;
      return { count, last: count > 0 ? (count - 1) * view.profileStep / 10000 : 0 };
    }
    let count = 0, last = 0;
    for (let y = 0; y <= view.lastProfileBound; y += view.lineStep, ++count) {
      last = y;
      if (count % every === 0) visit(grid.pictureHeight - y, rowOf(count));
    }
    return { count, last };
  }

  /// Vertices, shades and triangles of the surface, lit from the picture's upper left.
  buildSurface() {
    const { grid, view } = this;
    const nodes = this.nodes();
    const { xs, ys } = nodes;
    const heights = view.heights;
    const columns = xs.length, rows = ys.length;
    const z = new Float32Array(columns * rows);
    for (let j = 0; j < rows; ++j) {
      for (let i = 0; i < columns; ++i)
        z[j * columns + i] = heights[this.nodeSum(grid.meanSums, nodes, i, j)];
    }
    const darkest = heights[grid.darkestSum], white = heights[kWhiteSum];
    const lowZ = Math.min(darkest, white), highZ = Math.max(darkest, white);
    const lightLength = Math.sqrt(1 + 1 + 1.6 * 1.6);
    const lightX = -1 / lightLength, lightY = 1 / lightLength, lightZ = 1.6 / lightLength;
    const slope = (z0, z1, p0, p1) => (p1 !== p0 ? (z1 - z0) / (p1 - p0) : 0);
    const positions = new Float32Array(columns * rows * 3);
    const shades = new Float32Array(columns * rows);
    for (let j = 0; j < rows; ++j) {
      const up = Math.max(0, j - 1), down = Math.min(j + 1, rows - 1);
      for (let i = 0; i < columns; ++i) {
        const left = Math.max(0, i - 1), right = Math.min(i + 1, columns - 1);
        const at = j * columns + i;
        const slopeX = slope(z[j * columns + left], z[j * columns + right], xs[left], xs[right]);
        const slopeY = slope(z[up * columns + i], z[down * columns + i], ys[up], ys[down]);
        const length = Math.sqrt(slopeX * slopeX + slopeY * slopeY + 1);
        const light = Math.max(0, (-slopeX * lightX - slopeY * lightY + lightZ) / length);
        // Higher parts a little lighter, so raised and sunk read apart even from above.
        const tint = highZ > lowZ ? 0.78 + 0.22 * (z[at] - lowZ) / (highZ - lowZ) : 1;
        positions[at * 3] = xs[i];
        positions[at * 3 + 1] = ys[j];
        positions[at * 3 + 2] = z[at];
        shades[at] = (0.3 + 0.7 * light) * tint;
      }
    }
    // Every profile the export writes: only their count and the last one's place matter here.
    const { count: profiles, last: lastProfile } =
      this.mode === 'lines' ? this.walkProfiles(Infinity, () => {}) : { count: 0, last: 0 };
    const bounds = { low: [xs[0], ys[0], lowZ], high: [xs[columns - 1], ys[rows - 1], highZ] };
    const add = (point) => {
      for (let axis = 0; axis < 3; ++axis) {
        bounds.low[axis] = Math.min(bounds.low[axis], point[axis]);
        bounds.high[axis] = Math.max(bounds.high[axis], point[axis]);
      }
    };
    add([xs[0], ys[rows - 1], highZ]);
    add([xs[columns - 1], ys[0], lowZ]);
    if (view.bottom !== undefined) add([xs[0], ys[0], view.bottom]);
    if (profiles > 0) {
      const top = view.profileTop !== undefined ? view.profileTop / 10000 : grid.pictureHeight;
      add([0, top - lastProfile, lowZ]);
      add([view.profileTop !== undefined ? xs[columns - 1] : view.scale * grid.pictureWidth, top, highZ]);
    }
    const center = bounds.low.map((low, axis) => (low + bounds.high[axis]) / 2);
    const radius = Math.hypot(...bounds.high.map((high, axis) => high - bounds.low[axis])) / 2 || 1;
    this.surface = { nodes, xs, ys, positions, shades, center, radius, profiles, lastProfile, stride: 0 };
    const gl = this.gl;
    if (!gl) return;
    gl.bindBuffer(gl.ARRAY_BUFFER, this.buffers.surface);
    gl.bufferData(gl.ARRAY_BUFFER, positions, gl.STATIC_DRAW);
    gl.bindBuffer(gl.ARRAY_BUFFER, this.buffers.surfaceShade);
    gl.bufferData(gl.ARRAY_BUFFER, shades, gl.STATIC_DRAW);
    this.base = view.bottom === undefined ? null : this.baseTriangles(xs, ys, z, view.bottom, lightX, lightY);
    if (this.base) {
      gl.bindBuffer(gl.ARRAY_BUFFER, this.buffers.base);
      gl.bufferData(gl.ARRAY_BUFFER, this.base.positions, gl.STATIC_DRAW);
      gl.bindBuffer(gl.ARRAY_BUFFER, this.buffers.baseShade);
      gl.bufferData(gl.ARRAY_BUFFER, this.base.shades, gl.STATIC_DRAW);
    }
    this.surfacePoints = this.mode === 'bw' ? this.thresholdPoints(nodes) : null;
    if (this.surfacePoints) {
      gl.bindBuffer(gl.ARRAY_BUFFER, this.buffers.points);
      gl.bufferData(gl.ARRAY_BUFFER, this.surfacePoints, gl.STATIC_DRAW);
    }
  }

  /// The surface's triangles through every `stride`-th node of each row and column, and the
  /// last: cells far smaller than a screen pixel look the same drawn a few at a time. Kept for
  /// the grid, whatever the settings.
  surfaceIndices(stride) {
    const columns = this.grid.columns + 1, rows = this.grid.rows + 1;
    this.indices ??= new Map();
    if (this.indices.has(stride)) return this.indices.get(stride);
    const pick = (count) => {
      const picked = [];
      for (let i = 0; i + 1 < count; i += stride) picked.push(i);
      picked.push(count - 1);
      return picked;
    };
    const across = pick(columns), down = pick(rows);
    const indices = new Uint32Array((across.length - 1) * (down.length - 1) * 6);
    let k = 0;
    for (let j = 0; j + 1 < down.length; ++j) {
      for (let i = 0; i + 1 < across.length; ++i) {
        const a = down[j] * columns + across[i], b = down[j] * columns + across[i + 1];
        const c = down[j + 1] * columns + across[i], d = down[j + 1] * columns + across[i + 1];
        indices[k++] = a; indices[k++] = b; indices[k++] = d;
        indices[k++] = a; indices[k++] = d; indices[k++] = c;
      }
    }
    this.indices.set(stride, indices);
    return indices;
  }

  /// Walls from the surface's edge down to `bottom`, and the bottom: the solid an STL mesh with
  /// a base closes. Each wall is lit by how far it faces the light.
  baseTriangles(xs, ys, z, bottom, lightX, lightY) {
    const columns = xs.length, rows = ys.length;
    const edge = [];
    const at = (i, j) => [xs[i], ys[j], z[j * columns + i]];
    // Round the surface's edge: down the first column, along the last row, up the last column,
    // back along the first row.
    for (let j = 0; j < rows; ++j) edge.push(at(0, j));
    for (let i = 1; i < columns; ++i) edge.push(at(i, rows - 1));
    for (let j = rows - 2; j >= 0; --j) edge.push(at(columns - 1, j));
    for (let i = columns - 2; i >= 0; --i) edge.push(at(i, 0));
    const middle = [(xs[0] + xs[columns - 1]) / 2, (ys[0] + ys[rows - 1]) / 2];
    const positions = [], shades = [];
    const corner = (point, shade) => {
      positions.push(...point);
      shades.push(shade);
    };
    for (let k = 0; k + 1 < edge.length; ++k) {
      const [a, b] = [edge[k], edge[k + 1]];
      // The wall faces away from the relief's middle.
      let nx = b[1] - a[1], ny = a[0] - b[0];
      const mx = (a[0] + b[0]) / 2 - middle[0], my = (a[1] + b[1]) / 2 - middle[1];
      if (nx * mx + ny * my < 0) [nx, ny] = [-nx, -ny];
      const length = Math.hypot(nx, ny) || 1;
      const shade = 0.3 + 0.7 * Math.max(0, (nx * lightX + ny * lightY) / length);
      const aLow = [a[0], a[1], bottom], bLow = [b[0], b[1], bottom];
      for (const point of [a, b, bLow, a, bLow, aLow]) corner(point, shade);
    }
    const [x0, x1, y0, y1] = [xs[0], xs[columns - 1], ys[0], ys[rows - 1]];
    for (const point of [[x0, y0], [x1, y0], [x1, y1], [x0, y0], [x1, y1], [x0, y1]]) corner([...point, bottom], 0.3);
    return { positions: new Float32Array(positions), shades: new Float32Array(shades) };
  }

  /// Each node whose darkest pixel the black-and-white export writes, flat.
  thresholdPoints(nodes) {
    const { grid, view } = this;
    const points = [];
    for (let j = 0; j <= grid.rows; ++j) {
      for (let i = 0; i <= grid.columns; ++i) {
        if (view.threshold > this.nodeSum(grid.minSums, nodes, i, j))
          points.push(nodes.xs[i], nodes.ys[j], 0);
      }
    }
    return new Float32Array(points);
  }

  /// Every `every`-th profile along its pixel row, over the surface's nodes.
  profileLines(every) {
    const { grid, view, surface } = this;
    const { xs, nodes } = surface;
    const drawn = Math.ceil(surface.profiles / every);
    const lines = new Float32Array(drawn * (xs.length - 1) * 6);
    let k = 0;
    this.walkProfiles(every, (worldY, row) => {
      const inside = row >= 0 && row < grid.pictureHeight;
      const zAt = (i) => {
        const block = nodes.blockX[i];
        return view.heights[inside && block >= 0 ? grid.rowSums[row * grid.columns + block] : kWhiteSum];
      };
      for (let i = 1; i < xs.length; ++i) {
        lines[k++] = xs[i - 1]; lines[k++] = worldY; lines[k++] = zAt(i - 1);
        lines[k++] = xs[i]; lines[k++] = worldY; lines[k++] = zAt(i);
      }
    });
    return lines.subarray(0, k);
  }

  draw() {
    const gl = this.gl;
    const canvas = this.canvas;
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(canvas.clientWidth * ratio));
    const height = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    if (!gl) {
      this.drawInWorker(width, height);
      return;
    }
    gl.viewport(0, 0, width, height);
    gl.clearColor(...kBackground.map((c) => c / 255), 1);
    gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
    if (!this.grid || !this.view || this.grid.columns === 0) return;
    if (!this.surface) this.buildSurface();
    const surface = this.surface;
    const radians = Math.PI / 180;
    const azimuth = this.angles.azimuth * radians, elevation = this.angles.elevation * radians;
    const turn = [Math.cos(azimuth), Math.sin(azimuth), Math.cos(elevation), Math.sin(elevation)];
    const pixelsPerUnit = this.angles.zoom * 0.5 * Math.min(width, height) / surface.radius;
    const project = (x, y, z) => {
      const dx = x - surface.center[0], dy = y - surface.center[1], dz = z - surface.center[2];
      const away = turn[1] * dx + turn[0] * dy;
      return [pixelsPerUnit * (turn[0] * dx - turn[1] * dy), pixelsPerUnit * (turn[3] * away + turn[2] * dz)];
    };

    gl.useProgram(this.program);
    gl.uniform3fv(this.uniforms.center, surface.center);
    gl.uniform4fv(this.uniforms.turn, turn);
    gl.uniform2f(this.uniforms.pixelsPerUnit, pixelsPerUnit / (width / 2), pixelsPerUnit / (height / 2));
    gl.uniform1f(this.uniforms.radius, surface.radius);
    gl.uniform1f(this.uniforms.pointSize, 1);
    gl.enable(gl.DEPTH_TEST);
    gl.depthFunc(gl.LEQUAL);

    // The surface lies a little behind the lines drawn on it.
    gl.enable(gl.POLYGON_OFFSET_FILL);
    gl.polygonOffset(1, 1);
    this.bindPositions(this.buffers.surface);
    gl.bindBuffer(gl.ARRAY_BUFFER, this.buffers.surfaceShade);
    gl.enableVertexAttribArray(this.attributes.shade);
    gl.vertexAttribPointer(this.attributes.shade, 1, gl.FLOAT, false, 0, 0);
    gl.uniform3fv(this.uniforms.color, this.mode === 'bw' ? kPaper : kMaterial);
    const [ox, oy] = project(surface.xs[0], surface.ys[0], 0);
    const [ax, ay] = project(surface.xs[1] ?? surface.xs[0], surface.ys[0], 0);
    const [dx, dy] = project(surface.xs[0], surface.ys[1] ?? surface.ys[0], 0);
    const blockPixels = Math.max(Math.hypot(ax - ox, ay - oy), Math.hypot(dx - ox, dy - oy));
    const stride = blockPixels > 0 ? Math.max(1, Math.ceil(1.5 / blockPixels)) : 1;
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, this.buffers.surfaceIndex);
    if (surface.stride !== stride) {
      surface.stride = stride;
      surface.indexCount = this.surfaceIndices(stride).length;
      gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, this.surfaceIndices(stride), gl.STATIC_DRAW);
    }
    gl.drawElements(gl.TRIANGLES, surface.indexCount, gl.UNSIGNED_INT, 0);
    if (this.base) {
      this.bindPositions(this.buffers.base);
      gl.bindBuffer(gl.ARRAY_BUFFER, this.buffers.baseShade);
      gl.vertexAttribPointer(this.attributes.shade, 1, gl.FLOAT, false, 0, 0);
      gl.drawArrays(gl.TRIANGLES, 0, this.base.positions.length / 3);
    }
    gl.disable(gl.POLYGON_OFFSET_FILL);
    gl.disableVertexAttribArray(this.attributes.shade);
    gl.vertexAttrib1f(this.attributes.shade, 1);

    let profileEvery = 1;
    if (this.mode === 'lines' && surface.profiles > 0) {
      const [x0, y0] = project(0, this.grid.pictureHeight, 0);
      const [x1, y1] = project(0, this.grid.pictureHeight - this.view.lineStep, 0);
      const spacing = Math.hypot(x1 - x0, y1 - y0);
      if (spacing < kMinProfileSpacing)
        profileEvery = spacing > 0 ? Math.ceil(kMinProfileSpacing / spacing) : Math.max(surface.profiles, 1);
      if (surface.linesEvery !== profileEvery) {
        surface.linesEvery = profileEvery;
        surface.lineCount = 0;
        const lines = this.profileLines(profileEvery);
        gl.bindBuffer(gl.ARRAY_BUFFER, this.buffers.lines);
        gl.bufferData(gl.ARRAY_BUFFER, lines, gl.STATIC_DRAW);
        surface.lineCount = lines.length / 3;
      }
      this.bindPositions(this.buffers.lines);
      gl.uniform3fv(this.uniforms.color, kProfileInk);
      gl.drawArrays(gl.LINES, 0, surface.lineCount);
    }
    if (this.surfacePoints && this.surfacePoints.length) {
      // Dots a little smaller than the cells they stand for.
      const across = Math.hypot(ax - ox, ay - oy), down = Math.hypot(dx - ox, dy - oy);
      gl.uniform1f(this.uniforms.pointSize, Math.min(6, Math.max(1, Math.round(Math.min(across, down) * 0.6))));
      this.bindPositions(this.buffers.points);
      gl.uniform3fv(this.uniforms.color, kPointInk);
      gl.drawArrays(gl.POINTS, 0, this.surfacePoints.length / 3);
    }
    const figures = { profiles: surface.profiles, profileEvery, lastProfile: surface.lastProfile };
    const changed = figures.profiles !== this.figures.profiles ||
      figures.profileEvery !== this.figures.profileEvery || figures.lastProfile !== this.figures.lastProfile;
    this.figures = figures;
    this.onFrame(figures, changed);
  }

  /// Asks the worker for a frame, one at a time: what changes while one is drawn is drawn next.
  async drawInWorker(width, height) {
    if (this.rendering) {
      this.renderAgain = true;
      return;
    }
    if (!this.grid || !this.view || this.grid.columns === 0) {
      this.context.fillStyle = `rgb(${kBackground.join(', ')})`;
      this.context.fillRect(0, 0, width, height);
      return;
    }
    this.rendering = true;
    const view = this.view;
    try {
      const frame = await this.renderInWorker(this.angles, width, height);
      // Settings changed meanwhile: that frame would show the ones before.
      if (!frame) {
        // Nothing to draw yet: the settings' reading brings a frame.
      } else if (view === this.view && frame.width === this.canvas.width && frame.height === this.canvas.height) {
        this.context.putImageData(new ImageData(new Uint8ClampedArray(frame.rgba.buffer), frame.width, frame.height), 0, 0);
        const figures = { profiles: frame.profiles, profileEvery: frame.profileEvery, lastProfile: frame.lastProfile };
        const changed = figures.profiles !== this.figures.profiles ||
          figures.profileEvery !== this.figures.profileEvery || figures.lastProfile !== this.figures.lastProfile;
        this.figures = figures;
        this.onFrame(figures, changed);
      } else {
        this.renderAgain = true;
      }
    } catch {
      // The worker was ended: another picture is opening, which draws anew.
    } finally {
      this.rendering = false;
    }
    if (this.renderAgain) {
      this.renderAgain = false;
      this.requestFrame();
    }
  }

  bindPositions(buffer) {
    const gl = this.gl;
    gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
    gl.enableVertexAttribArray(this.attributes.position);
    gl.vertexAttribPointer(this.attributes.position, 3, gl.FLOAT, false, 0, 0);
  }
}
