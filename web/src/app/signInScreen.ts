// The sign-in screen is the whole window of a signed-out start only: a chunk of its own, which
// such a start fetches beside its text table (see main.tsx) and any other fetches when idle.
import { lazyScreen } from '../kit/lazyScreen';

export const SignInScreen = lazyScreen(() => import('../signin/SignInScreen').then((m) => m.SignInScreen));
