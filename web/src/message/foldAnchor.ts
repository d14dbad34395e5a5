// Where a folded body scrolls so that a marked element below the fold (a feed's tag pill) shows:
// from the start of its heading, its paragraph or the pill itself, whichever lets it fit.

export interface AnchorBox {
  top: number;
  bottom: number;
}

/**
 * The scroll offset of a folded box (all positions from the top of its content): 0 while the
 * anchor shows above the fade; else the first start (farthest first) from which the anchor fits
 * within the folded height less the fade, the anchor's own top when none does, never past the end.
 */
export function foldOffset(folded: number, fade: number, anchor: AnchorBox, starts: readonly number[], content: number): number {
  const room = folded - fade;
  if (anchor.bottom <= room) return 0;
  const candidates = [...starts.filter((s) => s >= 0 && s <= anchor.top)].sort((a, b) => a - b);
  const from = candidates.find((start) => anchor.bottom - start <= room) ?? anchor.top;
  return Math.max(0, Math.min(from, content - folded));
}

const BLOCKS = 'p, li, blockquote, td, th, pre';
const HEADINGS = 'h1, h2, h3, h4, h5, h6';
const BLANK_LINE = /\n[ \t]*\n/g;

const topIn = (box: Element, rect: DOMRect) => rect.top - box.getBoundingClientRect().top;

/** The start of the text after the last blank line before the anchor (plain bodies). */
function afterBlankLine(box: Element, anchor: Element): number | null {
  const walker = document.createTreeWalker(box, NodeFilter.SHOW_TEXT);
  let found: { node: Text; at: number } | null = null;
  for (let node = walker.nextNode() as Text | null; node; node = walker.nextNode() as Text | null) {
    if (anchor.contains(node) || !(anchor.compareDocumentPosition(node) & Node.DOCUMENT_POSITION_PRECEDING)) break;
    for (const match of node.data.matchAll(BLANK_LINE)) found = { node, at: match.index + match[0].length };
  }
  if (!found || found.at >= found.node.data.length) return null;
  const range = document.createRange();
  range.setStart(found.node, found.at);
  range.setEnd(found.node, found.at + 1);
  const rect = range.getClientRects()[0];
  return rect ? topIn(box, rect) : null;
}

/** The anchor's box and the places a fold may start from, measured in the content box. */
export function measureAnchor(box: HTMLElement, selector: string): { anchor: AnchorBox; starts: number[] } | null {
  const anchor = box.querySelector(selector);
  if (!anchor) return null;
  const rect = anchor.getBoundingClientRect();
  const starts: number[] = [];
  const headings = [...box.querySelectorAll(HEADINGS)].filter((h) => h.compareDocumentPosition(anchor) & Node.DOCUMENT_POSITION_FOLLOWING);
  const heading = headings.at(-1);
  if (heading) starts.push(topIn(box, heading.getBoundingClientRect()));
  const block = anchor.closest(BLOCKS);
  if (block && box.contains(block)) starts.push(topIn(box, block.getBoundingClientRect()));
  else {
    const after = afterBlankLine(box, anchor);
    if (after !== null) starts.push(after);
  }
  return { anchor: { top: topIn(box, rect), bottom: rect.bottom - box.getBoundingClientRect().top }, starts };
}
