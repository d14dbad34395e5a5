// The card of a Notion page address: the page as read, a bare link while it reads (for a
// trailing link), and a fallback when it cannot be read.
import { BareLinkCard } from '../links/LinkCard';
import { ObjectCard } from '../links/ObjectCard';
import { useAnswer } from '../links/useAnswer';
import { useSheetLayer } from '../sheets/SheetLayer';
import type { Texts } from '../texts';
import { NotionLogo } from './NotionLogo';
import { notionCard } from './notionRead';

export function NotionCard({ address, bare, texts }: { address: string; bare: boolean; texts: Texts }) {
  const data = useAnswer(address, notionCard);
  const layer = useSheetLayer();
  const openSheet = layer ? () => layer.openNotion(address) : null;
  if (data === undefined) return bare ? <BareLinkCard address={address} texts={texts} /> : null;
  if (data === null) {
    return <ObjectCard kind="notion-fallback" href={address} logo={<NotionLogo />} source="Notion" heading={texts.notionPage} detail={texts.notionOpensThere}
      outsideTitle={texts.openInNotion} texts={texts} />;
  }
  return (
    <ObjectCard kind="notion" href={address} logo={<NotionLogo />} source={data.database ?? 'Notion'}
      chips={data.properties.map((p) => ({ label: p.value, title: p.name }))} heading={data.title} excerpt={data.excerpt}
      openSheet={openSheet} outsideTitle={texts.openInNotion} texts={texts} />
  );
}
