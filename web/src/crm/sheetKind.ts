// The CRM's kind of the sheet layer, known from the start so that a CRM link always opens in its
// sheet; the sheet and the check whether an address shows in it are fetched when first needed.
import { lazyScreen } from '../kit/lazyScreen';
import { sheetChecks, sheetKinds } from '../sheets/layerContext';

sheetKinds.tamo = lazyScreen(() => import('./CrmSheets').then((m) => m.CrmSheetView));
sheetChecks.tamo = (address) => import('./reads').then((m) => m.showsInSheet(address));
