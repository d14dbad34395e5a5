/// <reference types="vitest/config" />
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

// Each language's table is a chunk of its own, named so (a window fetches only its language's).
const TEXT_TABLE = /\/src\/texts\/(en|fr|nl)\.ts$/;

// The built page is embedded into the native program file by file, served from its own origin:
// every asset stays a file of its own (no data: URLs), under absolute paths from "/".
export default defineConfig({
  plugins: [react(), tailwindcss()],
  base: '/',
  clearScreen: false,
  server: { port: 1420, strictPort: true },
  build: {
    outDir: 'dist', emptyOutDir: true, target: 'safari16', assetsInlineLimit: 0,
    rolldownOptions: {
      output: {
        chunkFileNames: (chunk) => (chunk.facadeModuleId && TEXT_TABLE.test(chunk.facadeModuleId) ? 'assets/texts-[name]-[hash].js' : 'assets/[name]-[hash].js'),
      },
    },
  },
  test: { environment: 'jsdom', globals: true, include: ['src/**/*.test.{ts,tsx}'], passWithNoTests: true },
});
