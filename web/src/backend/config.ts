// The project address and public client key are settings of the page's build
// (VITE_VELL_BACKEND_URL, VITE_VELL_BACKEND_KEY). The local back end makes its own signing secret,
// so a build that talks to it passes the public key it prints at start; the fallback below is
// only a well-formed public role token that lets the page start and be refused cleanly.

const PLACEHOLDER_PUBLIC_KEY =
  'eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJpc3MiOiJzdXBhYmFzZS1kZW1vIiwicm9sZSI6ImFub24iLCJleHAiOjE5ODM4MTI5OTZ9.CRXP1A7WOeoJeXxjNni43kdQwgnWNReilDMblYTn_I0';

export const BACKEND_URL: string = import.meta.env.VITE_VELL_BACKEND_URL || 'http://127.0.0.1:54321';
export const BACKEND_KEY: string = import.meta.env.VITE_VELL_BACKEND_KEY || PLACEHOLDER_PUBLIC_KEY;
