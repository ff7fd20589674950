// Entry of the three.js bundle: everything three exports, and the orbit
// controls of its add-ons (which use the same copy of three), as the global
// THREE (esbuild --format=iife --global-name=THREE).
export * from 'three';
export { OrbitControls } from 'three/addons/controls/OrbitControls.js';
