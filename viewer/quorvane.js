function webGLStart() {}
