// Puts the page sheet over a screen: while it is mounted, links to the preview hosts open here.
// Inside a screen's sheet layer it hands pages to that layer; elsewhere it draws them itself.
import { useEffect, useState } from 'react';
import { useSheetLayer as useScreenSheets } from '../sheets/SheetLayer';
import type { Texts } from '../texts';
import { setSheetLayer } from './openPage';
import { PageSheet, type OpenRequest } from './PageSheet';

export function PageSheetLayer({ hosts, texts }: { hosts: readonly string[]; texts: Texts }) {
  const screen = useScreenSheets();
  const [open, setOpen] = useState<OpenRequest | null>(null);
  const key = hosts.join(',');
  useEffect(() => {
    const open = screen ? (url: string, title?: string) => void screen.openPage(url, title) : (url: string, title?: string) => setOpen({ url, title });
    setSheetLayer({ hosts: key ? key.split(',') : [], open });
    return () => setSheetLayer(null);
  }, [key, screen]);
  return open && !screen ? <PageSheet key={open.url} address={open.url} firstTitle={open.title} close={() => setOpen(null)} texts={texts} /> : null;
}
