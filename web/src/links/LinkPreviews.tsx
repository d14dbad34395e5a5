// The cards of a message's links: at most three, the trailing link drawn bare while it has no
// preview.
import { useMemo, type ComponentType } from 'react';
import type { Message } from '../backend/records';
import type { Texts } from '../texts';
import { LinkCard } from './LinkCard';
import { linksOf, trailingLink } from './reading';

export function LinkPreviews({ text, texts }: { text: string; texts: Texts }) {
  const { links, trailing } = useMemo(() => {
    const found = linksOf(text);
    return { links: found, trailing: trailingLink(text, found).link };
  }, [text]);
  if (links.length === 0) return null;
  return (
    <div className="mt-1 flex w-96 max-w-full flex-col gap-1.5" data-link-previews>
      {links.map((address) => <LinkCard key={address} address={address} bare={address === trailing} texts={texts} />)}
    </div>
  );
}

/** The bubble's seam, bound to the texts of the page's language. */
export function linkPreviewsSeam(texts: Texts): ComponentType<{ message: Message; text: string }> {
  return function MessageLinkPreviews({ text }) {
    return <LinkPreviews text={text} texts={texts} />;
  };
}
