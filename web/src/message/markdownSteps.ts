// Steps on the markdown tree before it is drawn: telephone numbers become links, identifiers
// with underscores inline code, mentions and tags pills; raw HTML becomes plain text, so nothing a sender
// writes as HTML is ever rendered.
import type { Nodes, Parent, PhrasingContent, Root, Text } from 'mdast';
import { identifiers, phoneNumbers, type Found } from '../links/reading';
import { pillHits, pillKey, type PillSet } from '../pills/pills';

const LEFT_ALONE = new Set(['link', 'linkReference', 'inlineCode', 'code', 'html', 'definition']);

type Piece = { start: number; end: number; node: PhrasingContent };

function replaceTexts(tree: Root, find: (text: string) => Piece[]): void {
  const walk = (parent: Parent) => {
    if (LEFT_ALONE.has(parent.type)) return;
    const out: Nodes[] = [];
    for (const child of parent.children as Nodes[]) {
      if (child.type !== 'text') {
        if ('children' in child) walk(child as Parent);
        out.push(child);
        continue;
      }
      const pieces = find(child.value);
      let at = 0;
      for (const piece of pieces) {
        if (piece.start > at) out.push({ type: 'text', value: child.value.slice(at, piece.start) } satisfies Text);
        out.push(piece.node);
        at = piece.end;
      }
      if (pieces.length === 0) out.push(child);
      else if (at < child.value.length) out.push({ type: 'text', value: child.value.slice(at) });
    }
    (parent as { children: Nodes[] }).children = out;
  };
  walk(tree);
}

export function phoneLinks() {
  return (tree: Root) =>
    replaceTexts(tree, (text) =>
      phoneNumbers(text).map((f: Found) => ({ start: f.start, end: f.end, node: { type: 'link', url: f.href, children: [{ type: 'text', value: f.text }] } })),
    );
}

export function identifierCode() {
  return (tree: Root) => replaceTexts(tree, (text) => identifiers(text).map((f) => ({ start: f.start, end: f.end, node: { type: 'inlineCode', value: f.text } })));
}

export function mentionPills(set: PillSet) {
  return () => (tree: Root) => {
    if (set.list.length === 0) return;
    replaceTexts(tree, (text) =>
      pillHits(text, set).map((hit) => {
        const value = text.slice(hit.start, hit.end);
        const node = { type: 'text', value, data: { hName: 'span', hProperties: { dataPill: pillKey(hit.pill) }, hChildren: [{ type: 'text', value }] } };
        return { start: hit.start, end: hit.end, node: node as unknown as PhrasingContent };
      }),
    );
  };
}

export function htmlAsText() {
  return (tree: Root) => {
    const walk = (node: Nodes) => {
      if (!('children' in node)) return;
      node.children = (node.children as Nodes[]).map((child) => (child.type === 'html' ? ({ type: 'text', value: child.value } satisfies Text) : child)) as never;
      for (const child of node.children as Nodes[]) walk(child);
    };
    walk(tree);
  };
}
