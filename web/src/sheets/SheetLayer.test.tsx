import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { sheetLink } from '../links/openLink';
import { lazyScreenFetches } from '../kit/lazyScreen';
import { TextTable } from '../texts/table';
import { Sheet } from './Sheet';
import { sheetChecks, sheetKinds, SheetLayer, useSheetLayer, type SheetLayerApi } from './SheetLayer';

const texts = TextTable.en;
let api: SheetLayerApi | null = null;
function Grab() {
  api = useSheetLayer();
  return <button type="button">opener</button>;
}
const layer = (hosts: string[] = ['demo.vell.test']) => render(<SheetLayer previewHosts={hosts} texts={texts}><Grab /></SheetLayer>);
const dialogs = () => screen.queryAllByRole('dialog').map((d) => d.getAttribute('aria-label'));

// The page and media sheets are chunks of their own: here they are fetched up front, as the
// window's idle fetches do before anyone opens a sheet.
beforeAll(() => Promise.all(lazyScreenFetches().map((fetchCode) => fetchCode())));

let opened: string[];
beforeEach(() => {
  opened = [];
  vi.spyOn(window, 'open').mockImplementation((url) => {
    opened.push(String(url));
    return null;
  });
  // The page sheet asks for the frame test: this page has no network.
  vi.stubGlobal('fetch', vi.fn(() => Promise.reject(new Error('offline'))));
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  delete sheetKinds.tamo;
  delete sheetChecks.tamo;
  api = null;
});

describe('the sheet layer', () => {
  it.each([
    ['a page inside the hosts', () => api!.openArtifact('Demo', 'https://demo.vell.test/d', 'page'), ['Demo'], []],
    ['a page elsewhere opens outside', () => api!.openArtifact('Demo', 'https://other.example/d', 'page'), [], ['https://other.example/d']],
    ['a script page opens nothing', () => api!.openArtifact('Demo', 'javascript:alert(1)', 'page'), [], []],
    ['a data picture opens nothing', () => api!.openArtifact('Pic', 'data:image/png;base64,AA', 'image'), [], []],
    ['a picture', () => api!.openArtifact('Pic', 'https://cdn.example/p.png', 'image'), ['Pic'], []],
    ['a message', () => api!.openMessage('Bruno · today', '**hello**', true), ['Bruno · today'], []],
    ['a Notion page with no Notion sheet opens outside', () => api!.openNotion('https://www.notion.so/x'), [], ['https://www.notion.so/x']],
  ])('%s', (_, open, shown, outside) => {
    layer();
    act(() => open());
    expect(dialogs()).toEqual(shown);
    expect(opened).toEqual(outside);
  });

  it('opens a page only inside its hosts, and answers whether it did', () => {
    layer();
    let answers: boolean[] = [];
    act(() => {
      answers = [api!.openPage('https://other.example/a'), api!.openPage('http://demo.vell.test/a'), api!.openPage('https://demo.vell.test/a', 'A')];
    });
    expect(answers).toEqual([false, false, true]);
    expect(dialogs()).toEqual(['A']);
  });

  it('shows one sheet at a time: opening another replaces it', () => {
    layer();
    act(() => api!.openMessage('First', 'one', false));
    act(() => api!.openArtifact('Video', 'https://cdn.example/v.mp4', 'play'));
    expect(dialogs()).toEqual(['Video']);
    expect(document.querySelector('video')?.muted).toBe(true);
  });

  it('hands the links of its screen to its page sheet, the top layer first', () => {
    const outer = layer(['outer.test']);
    expect(sheetLink?.('https://outer.test/a')).toBe(true);
    const inner = render(<SheetLayer previewHosts={['inner.test']} texts={texts}><span /></SheetLayer>);
    expect(sheetLink?.('https://outer.test/a')).toBe(false);
    inner.unmount();
    expect(sheetLink?.('https://outer.test/b')).toBe(true);
    outer.unmount();
    expect(sheetLink).toBeNull();
  });

  it.each([
    ['the object shows in a sheet', () => Promise.resolve(true), ['CRM'], []],
    ['the object does not', () => Promise.resolve(false), [], ['https://app.tamo.test/c/1']],
    ['the check fails', () => Promise.reject(new Error('down')), [], ['https://app.tamo.test/c/1']],
  ])('a CRM address: %s', async (_, answer, shown, outside) => {
    sheetKinds.tamo = ({ close }) => <Sheet title="CRM" closeLabel="Close" onClose={close}>crm</Sheet>;
    sheetChecks.tamo = answer;
    layer();
    await act(async () => api!.openTamo('https://app.tamo.test/c/1'));
    expect(dialogs()).toEqual(shown);
    expect(opened).toEqual(outside);
  });

  it('drops a CRM check that answers after another sheet opened', async () => {
    let answer!: (shows: boolean) => void;
    sheetKinds.tamo = ({ close }) => <Sheet title="CRM" closeLabel="Close" onClose={close}>crm</Sheet>;
    sheetChecks.tamo = () => new Promise((resolve) => (answer = resolve));
    layer();
    act(() => api!.openTamo('https://app.tamo.test/c/1'));
    act(() => api!.openMessage('Later', 'text', false));
    await act(async () => answer(true));
    expect(dialogs()).toEqual(['Later']);
    expect(opened).toEqual([]);
  });
});

function Nested() {
  const [outer, setOuter] = useState(true);
  const [inner, setInner] = useState(true);
  return outer ? (
    <Sheet title="Outer" closeLabel="Close" onClose={() => setOuter(false)}>
      <button type="button">in outer</button>
      {inner ? <Sheet title="Inner" closeLabel="Close" onClose={() => setInner(false)}><button type="button">in inner</button></Sheet> : null}
    </Sheet>
  ) : null;
}

describe('a sheet', () => {
  it('closes only the top one on Escape, then the one below', () => {
    render(<Nested />);
    fireEvent.keyDown(screen.getByText('in inner'), { key: 'Escape' });
    expect(dialogs()).toEqual(['Outer']);
    fireEvent.keyDown(screen.getByText('in outer'), { key: 'Escape' });
    expect(dialogs()).toEqual([]);
  });

  it('closes on a press on the backdrop, not on one inside the dialog', () => {
    const onClose = vi.fn();
    render(<Sheet title="S" closeLabel="Close" onClose={onClose}><p>body</p></Sheet>);
    fireEvent.mouseDown(screen.getByText('body'));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.mouseDown(screen.getByRole('dialog').parentElement!);
    expect(onClose).toHaveBeenCalledOnce();
  });

  it('keeps the focus: focus on the screen behind comes back, a sheet above keeps its own', () => {
    render(<><button type="button">behind</button><Nested /></>);
    screen.getByText('behind').focus();
    expect(document.activeElement).toBe(screen.getByRole('dialog', { name: 'Inner' }));
    screen.getByText('in inner').focus();
    expect(document.activeElement).toBe(screen.getByText('in inner'));
  });

  it('takes the focus, and gives it back to what had it when it closes', () => {
    layer();
    const opener = screen.getByText('opener');
    opener.focus();
    act(() => api!.openMessage('M', 'text', false));
    expect(screen.getByRole('dialog')).toHaveProperty('tagName', 'DIV');
    expect(document.activeElement).toBe(screen.getByRole('dialog'));
    fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape' });
    expect(document.activeElement).toBe(opener);
  });
});
