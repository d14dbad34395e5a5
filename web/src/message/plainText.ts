// Markdown read back as plain text, whole or block by block (search excerpts, the prompter).
import { unified } from 'unified';
import remarkParse from 'remark-parse';
import remarkGfm from 'remark-gfm';
import type { Nodes, Root, RootContent } from 'mdast';

const parser = unified().use(remarkParse).use(remarkGfm);

const SPACED = new Set(['root', 'blockquote', 'list', 'listItem', 'table', 'tableRow', 'footnoteDefinition']);

function read(node: Nodes): string {
  if (node.type === 'image') return node.alt ?? '';
  if (node.type === 'break') return ' ';
  if ('value' in node && typeof node.value === 'string' && !('children' in node)) return node.value;
  if (!('children' in node)) return '';
  const parts = (node.children as Nodes[]).map(read);
  return parts.join(SPACED.has(node.type) ? ' ' : '');
}

const tidy = (text: string) => text.replace(/\s+/g, ' ').trim();

export function markdownPlainText(markdown: string): string {
  return tidy(read(parser.parse(markdown) as Root));
}

const OPENED = new Set(['root', 'list', 'blockquote']);

function blocksOf(node: Nodes): Nodes[] {
  if (node.type === 'thematicBreak') return [];
  if (OPENED.has(node.type)) return ((node as Root).children as Nodes[]).flatMap(blocksOf);
  if (node.type === 'listItem') return (node.children as RootContent[]).flatMap((child) => blocksOf(child as Nodes));
  return [node];
}

export function markdownBlocks(markdown: string): string[] {
  return blocksOf(parser.parse(markdown) as Root)
    .map((block) => tidy(read(block)))
    .filter((text) => text !== '');
}
