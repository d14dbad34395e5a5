// The project address and public client key are settings of the page's build; without them the
// page talks to the local back end that the development scripts start.

/** The local back end's public (anon) client key: a role token, not a secret. */
const LOCAL_PUBLIC_KEY =
  'eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJpc3MiOiJzdXBhYmFzZS1kZW1vIiwicm9sZSI6ImFub24iLCJleHAiOjE5ODM4MTI5OTZ9.CRXP1A7WOeoJeXxjNni43kdQwgnWNReilDMblYTn_I0';

export const BACKEND_URL: string = import.meta.env.VITE_VELL_BACKEND_URL || 'http://127.0.0.1:54321';
export const BACKEND_KEY: string = import.meta.env.VITE_VELL_BACKEND_KEY || LOCAL_PUBLIC_KEY;
