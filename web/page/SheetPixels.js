// Decodes a sprite sheet's WebP with the browser's own decoder into the file the game reads as
// its picture (engine/platform/PixelFile.h: a header, then straight-alpha RGBA pixels, rows from
// the top), exactly: the picture is decoded without premultiplying its alpha or converting its
// colours, put into a WebGL texture as it is and read back from a framebuffer (a 2D canvas would
// premultiply, changing the colour of every semi-transparent pixel). Where WebGL is missing the
// page fetches the PNGs instead, which the game decodes itself.
"use strict";

class SheetPixels {
  // The WebGL context the pictures pass through, made again when it was lost; null where there is
  // none.
  static context() {
    if (SheetPixels.gl === undefined || (SheetPixels.gl && SheetPixels.gl.isContextLost())) {
      const canvas = document.createElement("canvas");
      SheetPixels.gl = canvas.getContext("webgl", { premultipliedAlpha: false, antialias: false }) || null;
    }
    return SheetPixels.gl;
  }

  static isExact() {
    return SheetPixels.context() !== null;
  }

  // Resolves to the pixel file of the WebP's picture (a Uint8Array); rejects when it cannot be
  // decoded exactly.
  static async decode(webp) {
    const picture = await createImageBitmap(new Blob([webp], { type: "image/webp" }),
      { premultiplyAlpha: "none", colorSpaceConversion: "none" });
    try {
      return SheetPixels.read(picture);
    } finally {
      picture.close();
    }
  }

  static read(picture) {
    const gl = SheetPixels.context();
    if (!gl || gl.isContextLost()) throw new Error("no WebGL context");
    const { width, height } = picture;
    const most = gl.getParameter(gl.MAX_TEXTURE_SIZE);
    if (width > most || height > most) throw new Error(`${width} x ${height} is beyond WebGL's ${most} a side`);
    const texture = gl.createTexture();
    const framebuffer = gl.createFramebuffer();
    try {
      gl.bindTexture(gl.TEXTURE_2D, texture);
      gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
      gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
      gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, picture);
      gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
      gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
      if (gl.checkFramebufferStatus(gl.FRAMEBUFFER) !== gl.FRAMEBUFFER_COMPLETE)
        throw new Error("the picture's texture cannot be read back");
      const file = new Uint8Array(SheetPixels.HEADER_BYTES + width * height * 4);
      const header = new DataView(file.buffer);
      for (let i = 0; i < SheetPixels.MAGIC.length; i++) file[i] = SheetPixels.MAGIC.charCodeAt(i);
      header.setUint32(SheetPixels.MAGIC.length, width, true);
      header.setUint32(SheetPixels.MAGIC.length + 4, height, true);
      gl.pixelStorei(gl.PACK_ALIGNMENT, 1);
      gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, file.subarray(SheetPixels.HEADER_BYTES));
      const error = gl.getError();
      if (error !== gl.NO_ERROR) throw new Error(`WebGL error ${error}`);
      return file;
    } finally {
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      gl.deleteFramebuffer(framebuffer);
      gl.deleteTexture(texture);
    }
  }
}

SheetPixels.MAGIC = "TSLNRGBA";
SheetPixels.HEADER_BYTES = 16;
