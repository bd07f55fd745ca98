/*
 * Supplies the wording from which Tfm_main builds its title, menus, picture panel and start-up
 * language message. Most texts are ready QString constants, while the category table keeps raw
 * literals that buildPanel and buildMenus convert as they create the controls. Both reach a table
 * row through category - 1, so one row ties a picture button to the menu item that clicks it.
 */
#pragma once

// The main window's own texts, letter for letter.

#include <QString>

namespace MainTexts {
inline const QString kCaption =
    QString::fromUtf16(u"کاژوان ویِژه مخارج خانواده ( ثبت درآمدها و هزینه ها ) ");
inline const QString kInstruction =
    QString::fromUtf16(u"ابتدا تاریخ را تعیین کرده و سپس از روی تصاویر نوع ثبت را انتخاب کنید ");
// The character after & is the access key, so Alt+1 opens this menu. The trailing spaces belong to
// the caption and widen the title in the menu bar.
inline const QString kMenuFile = QString::fromUtf16(u"&1- فایل             ");
inline const QString kMenuEdit = QString::fromUtf16(u"&2- ویرایش و گزارش            ");
inline const QString kMenuOther = QString::fromUtf16(u"&3- سایر                ");
inline const QString kMenuExit = QString::fromUtf16(u"&4- خروج");
inline const QString kN15 = QString::fromUtf16(u"&1- ثبت اطلاعات در مسیر دلخواه");
inline const QString kN20 = QString::fromUtf16(u"&2- برگردان اطلاعات از مسیر دلخواه");
inline const QString kN27 = QString::fromUtf16(u"&3- تغییر مسیر نگهداری اطلاعات");
inline const QString kNImport = QString::fromUtf16(u"ورود اطلاعات از فایل…");
inline const QString kN18 = QString::fromUtf16(u"&C- گزارش ( صورتحساب ) ");
inline const QString kN31 = QString::fromUtf16(u"&D- گزارش ( جدول مقایسه ای ) ");
inline const QString kN13 = QString::fromUtf16(u"حذف خط فعال");
inline const QString kN23 = QString::fromUtf16(u"&E- حذف کلیه عملیات ");
// Shown only until the first use: N25Click then switches between the next two captions, which have
// no number or access key, and does not come back to this one.
inline const QString kN25Start = QString::fromUtf16(u"&1- استفاده از صفحه کلید مجازی");
inline const QString kN25Hide = QString::fromUtf16(u"حذف صفحه کلید مجازی");
inline const QString kN25Show = QString::fromUtf16(u"استفاده از صفحه کلید مجازی");
inline const QString kN30 = QString::fromUtf16(u"&2- ویرایش رمز عبور ");
inline const QString kN28 = QString::fromUtf16(u"&3- شناسنامه نرم افزار ");
inline const QString kButton9 = QString::fromUtf16(u"سایر مخارج ");
inline const QString kRg1Caption = QString::fromUtf16(u"محاسبه جمع");
// buildPanel gives this choice id 0 and the next one id 1; rg1Click takes id 1 as the scope of all
// months.
inline const QString kRg1Month = QString::fromUtf16(u"فقط این ماه");
inline const QString kRg1All = QString::fromUtf16(u"همه");
inline const QString kLanguage1 =
    QString::fromUtf16(u"First activate farsi language in windows,then enjoy the program");
inline const QString kLanguage2 =
    QString::fromUtf16(u"zabane farsi ra fa al namaeid va az barnameh estefadeh konid");

// Repeating entries into a month, undo and redo: at the end of N2 and in the
// grid's context menu.
inline const QString kNRepeat = QString::fromUtf16(u"تکرار در ماه انتخاب شده");
inline const QString kNRepeatPrevious = QString::fromUtf16(u"تکرار ماه قبل");
inline const QString kNUndo = QString::fromUtf16(u"برگرداندن");
inline const QString kNRedo = QString::fromUtf16(u"انجام دوباره");
inline const QString kNBudget = QString::fromUtf16(u"بودجه ماهانه…");
inline const QString kNBudgetReport = QString::fromUtf16(u"گزارش بودجه…");
inline const QString kNHelp = QString::fromUtf16(u"راهنما");

struct CategoryControl {
  // Must equal the row's position plus one, since lookups go by position and do not search this
  // field.
  int category;
  const char *button;    // object name of the control
  const char16_t *hint;  // empty for Button9, which has a caption
  const char *menuItem;
  // The access keys number the menu's order, not the ids: category 10 carries &1 and category 1
  // carries &2, matching the list buildMenus walks. Moving an item there means renumbering here.
  const char16_t *menuCaption;
};
// In the order of the category ids.
inline const CategoryControl kCategoryControls[10] = {
    {1, "button1", u"هزینه اجاره ، تعمیرات و بازسازی منزل", "N4",
     u"&2- ثبت هزینه اجاره ، تعمیرات و بازسازی منزل"},
    {2, "button2", u"هزینه مواد غذایی", "N5", u"&3- ثبت هزینه مواد غذایی"},
    {3, "button3", u"هزینه پوشاک", "N7", u"&5- ثبت هزینه پوشاک"},
    {4, "button4", u"هزینه فرزندان", "N8", u"&6- ثبت هزینه فرزندان"},
    {5, "button5", u"هزینه کادو و برج", "N9", u"&7- ثبت هزینه کادو"},
    {6, "button6", u"هزینه سفر، خودرو و تفریحات", "N6", u"&4- ثبت هزینه سفر ، خودرو و تفریحات"},
    {7, "button7", u"هزینه آب و برق و گاز", "N10", u"&9- ثبت هزینه آب و برق و گاز"},
    {8, "button8", u"هزینه تلفن ثابت و همراه ", "N14", u"&8- ثبت هزینه تلفن و موبایل"},
    {9, "Button9", u"", "N11", u"&A- ثبت سایر مخارج"},
    {10, "button10", u"درآمد", "N3", u"&1- ثبت درآمد"},
};
}  // namespace MainTexts
