// Entry of the three.js bundle: everything three exports, as the global THREE
// (esbuild --format=iife --global-name=THREE).
export * from 'three';
