// Puts the page sheet over a screen: while it is mounted, links to the preview hosts open here.
import { useEffect, useState } from 'react';
import type { Texts } from '../texts';
import { setSheetLayer } from './openPage';
import { PageSheet, type OpenRequest } from './PageSheet';

export function PageSheetLayer({ hosts, texts }: { hosts: readonly string[]; texts: Texts }) {
  const [open, setOpen] = useState<OpenRequest | null>(null);
  const key = hosts.join(',');
  useEffect(() => {
    setSheetLayer({ hosts: key ? key.split(',') : [], open: (url, title) => setOpen({ url, title }) });
    return () => setSheetLayer(null);
  }, [key]);
  return open ? <PageSheet key={open.url} address={open.url} firstTitle={open.title} close={() => setOpen(null)} texts={texts} /> : null;
}
