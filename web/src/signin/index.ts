export * from './auth';
export * from './phone';
export { sendPairingCode, pairRunner } from './pairing';
export { PhoneInput } from './PhoneInput';
export { PhoneField } from './PhoneField';
export { OtpForm } from './OtpForm';
export { CodeForm } from './CodeForm';
export { SignInForm } from './SignInForm';
export { SignInScreen } from './SignInScreen';
