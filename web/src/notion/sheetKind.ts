// Notion's kind of the sheet layer, known from the start so that a Notion link always opens in its
// sheet; the sheet itself is fetched when first needed.
import { lazyScreen } from '../kit/lazyScreen';
import { sheetKinds } from '../sheets/layerContext';

sheetKinds.notion = lazyScreen(() => import('./NotionSheet').then((m) => m.NotionSheetView));
