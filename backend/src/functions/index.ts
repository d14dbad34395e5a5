// Server functions under /functions/v1/<name>: each named function with its handler. Every
// call but the public chat's carries a verified key or sign-in.
import type { ServerResponse } from 'node:http';
import { callerOf, type Caller } from '../http.ts';
import type { Module } from '../module.ts';
import { refuse, type Call } from './answer.ts';
import { familyInvite } from './family_invite.ts';
import { notionPage } from './notion_page.ts';
import { publicChat } from './public_chat.ts';
import { generateSuggestedActions } from './suggested_actions.ts';
import { tamoRelay } from './tamo_relay.ts';

type Handler = (call: Call, res: ServerResponse) => Promise<void>;

// `open`: no key or sign-in needed (the public chat; a browser coming back from a sign-in page).
const handlers: Record<string, { handler: Handler; open?: boolean; openPaths?: string[] }> = {
  'family-invite': { handler: familyInvite },
  'generate-suggested-actions': { handler: generateSuggestedActions },
  'notion-page': { handler: notionPage },
  'tamo-relay': { handler: tamoRelay, openPaths: ['callback'] },
  'public-chat': { handler: publicChat, open: true },
};

const functions: Module = {
  prefix: '/functions/v1',
  async handle(req, res, url, ctx) {
    const [name, ...rest] = url.pathname.slice('/functions/v1/'.length).split('/');
    const entry = Object.hasOwn(handlers, name) ? handlers[name] : undefined;
    if (!entry) throw refuse(404, `no function named ${name}`);
    const open = entry.open || (entry.openPaths ?? []).includes(rest.join('/'));
    if (!open && req.method !== 'POST') throw refuse(405, 'functions are called with POST');
    const caller: Caller = open ? { role: 'anon', claims: {}, token: '' } : callerOf(ctx, req, url);
    await entry.handler({ req, url, ctx, caller, rest: rest.join('/') }, res);
  },
};

export default functions;
