import { inputClass } from '../kit/form';
import { PhoneInput } from './PhoneInput';

type Props = Omit<Parameters<typeof PhoneInput>[0], 'inputClassName'>;

/** The phone input dressed like the other fields of a form. */
export function PhoneField(props: Props) {
  return <PhoneInput {...props} inputClassName={inputClass} />;
}
