// The card of an object a tag feed shows: a CRM record by its kind, any other address as its
// link card.
import { Building2 } from 'lucide-react';
import { crmObjectLabel, parseCrmObject } from '../crm/crmObject';
import { LinkCard } from '../links/LinkCard';
import { onLinkClick } from '../links/openLink';
import type { Texts } from '../texts';

export function CitedObject({ address, texts }: { address: string; texts: Texts }) {
  const crm = parseCrmObject(address);
  if (!crm) return <LinkCard address={address} bare texts={texts} />;
  return (
    <a href={address} target="_blank" rel="noopener noreferrer" title={texts.openInTamo} onClick={(event) => onLinkClick(event, address)}
      data-object-card={crm.kind}
      className="flex w-full min-w-0 max-w-sm items-center gap-3 rounded-lg border border-line bg-paper px-3 py-2 text-left text-ink shadow-sm outline-none hover:border-brand/50 focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-brand">
      <span aria-hidden className="flex size-8 shrink-0 items-center justify-center rounded-md bg-brand-fill text-brand-deep">
        <Building2 className="size-4" />
      </span>
      <span className="min-w-0 flex-1">
        <span className="block text-xs text-ink-faint">{texts.connectors.tamo}</span>
        <span className="block truncate text-sm font-semibold">{crmObjectLabel(crm, texts)}</span>
      </span>
    </a>
  );
}
